// Chapters for the outputs that hold them: one per recording, titled by its
// recording start, as an FFMETADATA file that ffmpeg takes in as an input
// (-map_chapters) so that players jump from one recording to the next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stamp/dv/FrameRange.h"
#include "tools/stamp/dv/ShotList.h"
#include "tools/stamp/ffmpeg/MediaInfo.h"

struct Chapter {
    uint32_t first = 0;  // frames, counted from the output's first
    uint32_t count = 0;
    std::string title;  // "2003-08-15 14:00:00", or "no recording date"
};

// The shots inside range (count 0: up to frames) as chapters of an output that
// starts at the range's first frame; none when the range holds fewer than two.
std::vector<Chapter> ChaptersOf(const std::vector<Shot>& shots, const FrameRange& range, uint32_t frames);

// The chapters as FFMETADATA text, timed in frames at the media's exact rate;
// empty for no chapters.
std::string ChapterMetadata(const std::vector<Chapter>& chapters, const MediaInfo& media);
