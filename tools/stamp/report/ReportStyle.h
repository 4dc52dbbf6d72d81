// What every report page shares: the document's head with its own style sheet
// (no script, font or style from anywhere else) and its end.
#pragma once

#include <string>

#include "tools/stamp/report/ReportFigures.h"

// From the doctype to the opening of the body; title is plain text.
std::string PageStart(const std::string& title);
std::string PageEnd();

// The damage as the pages show it: "none", or its text marked as damage.
std::string DamageHtml(const DamageCount& damage);
