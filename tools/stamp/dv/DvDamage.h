// Frames whose picture the camcorder or deck marked as damaged: every video DIF
// block carries a status nibble (STA, IEC 61834) that is not zero where its data
// were lost and concealed. Read straight from the blocks, without decoding, so
// that a run can name the frames in its own words instead of the decoder's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stamp/dv/FrameRange.h"

class CDvPackReader;
class CProgressLine;

// Whether any video block of the frame (DvFrameBytes bytes) has a status.
bool FrameHasDamage(const uint8_t* frame, uint32_t bytes);

// The runs of damaged frames in the range (count 0: to the reader's end), in
// order; frames that cannot be read are no damage of the picture. progress, when
// given, follows the frames.
std::vector<FrameRange> FindDamagedFrames(CDvPackReader& reader, const FrameRange& range,
                                          CProgressLine* progress = nullptr);

// "frames 10 to 12 and 40 of tape.dv (4 frames) hold damaged picture blocks,
// which the decoder conceals"; empty when there are none. Beyond a few runs
// the rest are counted.
std::string DamageNote(const std::vector<FrameRange>& runs, const std::string& shownName);
