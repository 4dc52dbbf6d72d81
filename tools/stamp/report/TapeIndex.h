// The index page of a folder of tape reports: one row per tape with its
// picture, length, format, dates, recordings and damage, each leading to the
// tape's own page beside it. An entry keeps what the row shows, so that a shelf
// of tapes is indexed without holding every tape's frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stamp/report/ReportFigures.h"
#include "tools/stamp/report/TapeDescription.h"

struct TapeIndexEntry {
    std::string name;    // UTF-8, as the user named the input
    std::string page;    // the file name of the tape's page, in the index's folder
    uint64_t frames = 0;
    std::string length;  // as the tape's page shows them
    std::string format;
    RecordedSpan span;
    size_t recordings = 0;
    DamageCount damage;
    std::string picture;  // the first recording's first picture, encoded
};

TapeIndexEntry IndexEntryOf(const TapeReport& tape, const std::string& page);

// The whole page, UTF-8; title is plain text (the folder's name).
std::string RenderTapeIndex(const std::string& title, const std::vector<TapeIndexEntry>& tapes);
