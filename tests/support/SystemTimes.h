// SYSTEMTIME values as the DV reader delivers them (no day of the week, no milliseconds).
#pragma once

#include <windows.h>

SYSTEMTIME MakeTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second);
