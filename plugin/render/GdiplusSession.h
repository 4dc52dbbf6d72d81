// The process's GDI+ session: started on the first drawing, shut down when the
// module is unloaded while the process goes on.
#pragma once

// Starts GDI+ for the process on first use; every drawing path calls it first.
// False when GDI+ cannot be started (drawing then does nothing).
bool StartGdiplus();

// Ends a started session; nothing when none was started. Every GDI+ object is
// released before.
void StopGdiplus();
