// A tape's report page: one self-contained HTML file that opens anywhere without
// a network.
#pragma once

#include <string>

#include "tools/stamp/report/TapeDescription.h"

// The whole page, UTF-8.
std::string RenderTapeReport(const TapeReport& tape);
