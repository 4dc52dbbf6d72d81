// The "Position" tab (template IDD_POSITION_PAGE): the caption's anchor in frame
// pixels, the order and arrangement of its lines, and its angle.
// Its handler, PositionPageProc, is declared with the dialog's shared state.
#pragma once

#include "plugin/settings/DialogState.h"
