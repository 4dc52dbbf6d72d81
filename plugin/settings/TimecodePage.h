// The "Content" tab in timecode mode (template IDD_TIMECODE_PAGE): the caption
// template, which timecodes are shown and how, and the initial value.
// Its handler, TimecodePageProc, is declared with the dialog's shared state.
#pragma once

#include "plugin/settings/DialogState.h"
