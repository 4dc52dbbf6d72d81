// The format lists in the registry: the user's pictures of slots 2 to count - 1
// as df02..df06 and tf02..tf06.
#pragma once

// Builds both lists from the built-ins and the registry; a missing value leaves no gap.
void LoadFormatLists();
// Deletes every stored user slot, then writes the current ones back.
void SaveFormatLists();
