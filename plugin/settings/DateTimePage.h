// The "Content" tab in date-and-time mode (template IDD_DATETIME_PAGE): the
// caption template, the time and date pictures and the six adjustments.
// Its handler, DateTimePageProc, is declared with the dialog's shared state.
#pragma once

#include "plugin/settings/DialogState.h"
