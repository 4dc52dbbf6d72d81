// A generated tape for the report page: a PAL tape of three dated recordings
// (a clock jump and a day apart), a stretch of concealed video blocks on head A
// inside the second, a camera change inside the second and a few frames with
// audio errors in the third. Where each lies follows from the tape's length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stamp/report/TapeReport.h"

struct SampleTapeLayout {
    uint32_t frames = 0;
    uint32_t secondStart = 0;  // the first frame of the second and third recordings
    uint32_t thirdStart = 0;
    uint32_t damagedFirst = 0;  // concealed blocks on head A, none on head B
    uint32_t damagedLast = 0;
    uint32_t cameraChange = 0;  // inside the second recording
    uint32_t audioFirst = 0;    // audio error samples
    uint32_t audioLast = 0;
};

SampleTapeLayout SampleLayout(uint32_t frames);

// The tape starts at time code 10:20:30:12; the recordings at 2002-05-07
// 09:03:07, 2002-05-07 14:20:00 and 2002-05-08 10:00:00. pictures go to the
// recordings' first and middle pictures in turn (none when empty).
TapeReport SampleTapeReport(uint32_t frames, const std::string& name, const std::vector<std::string>& pictures);
