/*
 * Turns a shot list into chapters clipped to the stamped range and renumbered from its first
 * frame, then writes them as text in which one tick is one frame. An empty list passes through as
 * empty text.
 */
#include "tools/stamp/ffmpeg/Chapters.h"

#include "tools/stamp/dv/RecordingClock.h"

std::vector<Chapter> ChaptersOf(const std::vector<Shot>& shots, const FrameRange& range, uint32_t frames) {
    // Comparing with the frames left after range.first keeps a huge count from overflowing the
    // sum.
    const uint32_t end = range.count > 0 && range.count <= frames - range.first ? range.first + range.count : frames;
    std::vector<Chapter> chapters;
    for (const Shot& shot : shots) {
        if (shot.last < range.first || shot.first >= end) continue;
        Chapter chapter;
        // Shot ends are inclusive, end is not: range 100+50 gives end 150, and shot 90 to 120
        // becomes first 0, count 21.
        const uint32_t first = shot.first > range.first ? shot.first : range.first;
        const uint32_t last = shot.last < end - 1 ? shot.last : end - 1;
        chapter.first = first - range.first;
        chapter.count = last - first + 1;
        if (shot.dated) {
            chapter.title = DateTimeCsv(shot.firstTime);
            chapter.title[chapter.title.find(',')] = ' ';
        } else {
            chapter.title = "no recording date";
        }
        chapters.push_back(chapter);
    }
    if (chapters.size() < 2) chapters.clear();
    return chapters;
}

std::string ChapterMetadata(const std::vector<Chapter>& chapters, const MediaInfo& media) {
    // The rate is inverted for the time base, 25/1 giving 1/25, so a zero numerator yields no
    // text.
    if (chapters.empty() || media.rateNumerator == 0 || media.rateDenominator <= 0) return std::string();
    // A frame as the time base: every chapter starts on a frame, exactly, at any rate.
    const std::string base = "TIMEBASE=" + std::to_string(media.rateDenominator) + "/" +
                             std::to_string(media.rateNumerator) + "\n";
    std::string text = ";FFMETADATA1\n";
    // END is the frame after the chapter's last: first 21, count 29 gives 50.
    for (const Chapter& chapter : chapters) {
        // Titles hold digits, spaces, '-', ':' and words: nothing that FFMETADATA escapes.
        text += "[CHAPTER]\n" + base + "START=" + std::to_string(chapter.first) + "\nEND=" +
                std::to_string(static_cast<uint64_t>(chapter.first) + chapter.count) + "\ntitle=" + chapter.title +
                "\n";
    }
    return text;
}
