// The "Format" tab (template IDD_FORMAT_PAGE): font, colours, transparency,
// alignment, outline, shadow and background box.
// Its handler, FormatPageProc, is declared with the dialog's shared state.
#pragma once

#include "plugin/settings/DialogState.h"
