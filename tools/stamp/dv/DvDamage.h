// The damage that a tape's frames say about themselves (plugin/dv/DvFrameDamage:
// the status of every video DIF block, audio error samples, DIF sequences without
// an audio source pack), gathered over a run so that it can be named in the
// tool's own words instead of the decoder's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stamp/dv/FrameRange.h"

struct DvFrameDamage;
class CDvPackReader;
class CProgressLine;

// Video damage is a concealed block or one with an error left in.
bool HasVideoDamage(const DvFrameDamage& damage);

class CDamageTally {
public:
    // Frames are added in order.
    void Add(uint32_t frame, const DvFrameDamage& damage);

    // The runs of frames with damaged video blocks.
    const std::vector<FrameRange>& VideoRuns() const { return videoRuns_; }
    uint32_t VideoFrames() const { return videoFrames_; }
    // Of those, the most whose damage lies on the same head (even or odd DIF
    // sequences only).
    uint32_t OneHeadFrames() const { return evenOnly_ > oddOnly_ ? evenOnly_ : oddOnly_; }
    uint32_t UncorrectedFrames() const { return uncorrectedFrames_; }
    uint32_t AudioErrorFrames() const { return audioErrorFrames_; }
    uint32_t SilentFrames() const { return silentFrames_; }            // no sequence has audio
    uint32_t PartlySilentFrames() const { return partlySilentFrames_; }  // some have none

private:
    std::vector<FrameRange> videoRuns_;
    uint32_t videoFrames_ = 0;
    uint32_t evenOnly_ = 0;
    uint32_t oddOnly_ = 0;
    uint32_t uncorrectedFrames_ = 0;
    uint32_t audioErrorFrames_ = 0;
    uint32_t silentFrames_ = 0;
    uint32_t partlySilentFrames_ = 0;
};

// The damage of the frames in the range (count 0: to the reader's end); frames
// that cannot be read whole add none. progress, when given, follows the frames.
CDamageTally FindDamage(CDvPackReader& reader, const FrameRange& range, CProgressLine* progress = nullptr);

// One line: "frames 10 to 12 and 40 of tape.dv (4 frames) hold damaged video
// blocks, 3 of them on one head; 2 frames without audio"; empty when there is
// no damage. Beyond a few runs the rest are counted.
std::string DamageNote(const CDamageTally& tally, const std::string& shownName);
