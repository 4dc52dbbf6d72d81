#include "tools/stamp/output/OutputPieces.h"

#include <windows.h>

#include "plugin/shared/Timecode.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/dv/RecordingClock.h"
#include "tools/stamp/dv/ShotList.h"

namespace {

// The tape timecode of a frame; empty when it has none.
std::string TapeTimecode(CDvPackReader& reader, uint32_t frame) {
    CTimecode tape;
    ReadFrameClock(reader, frame, &tape);
    if (tape.framecount == 0) return std::string();
    char text[32];
    tape.Format(text, sizeof text, kTimecodeSmpte);
    // A drop-frame timecode, "10;20;30;12" as the caption shows it, goes to
    // ffmpeg as SMPTE writes it, "10:20:30;12": QuickTime's muxer reads no other.
    std::string timecode = text;
    const size_t last = timecode.find_last_of(';');
    for (size_t i = 0; last != std::string::npos && i < last; ++i) {
        if (timecode[i] == ';') timecode[i] = ':';
    }
    return timecode;
}

}  // namespace

bool ListPieces(const PieceListing& listing, std::vector<OutputPiece>* pieces, std::string* error) {
    const bool splitShots = listing.naming.splitShots;
    std::vector<Shot> shots;
    if (splitShots) {
        shots = ReadShots(listing.reader, listing.frames, listing.progress);
    } else {
        Shot all;
        all.dated = FirstRecordingTime(listing.reader, listing.frames, &all.firstTime);
        shots.push_back(all);
    }
    std::vector<PieceName> names;
    if (!NamePieces(listing.naming, shots, &names, error)) return false;
    pieces->clear();
    for (size_t i = 0; i < shots.size(); ++i) {
        const Shot& shot = shots[i];
        OutputPiece piece;
        piece.range = listing.whole;
        if (splitShots) {
            piece.range.first = shot.first;
            piece.range.count = shot.last - shot.first + 1;
            piece.name = "shot " + std::to_string(i + 1) + " of " + std::to_string(shots.size());
        }
        piece.tags.dated = shot.dated;
        piece.tags.recorded = shot.firstTime;
        // The source's own timecode tag is that of its first frame.
        piece.tags.retimed = piece.range.first > 0;
        if (piece.tags.retimed) piece.tags.timecode = TapeTimecode(listing.reader, piece.range.first);
        piece.path = names[i].path;
        piece.shown = names[i].shown;
        pieces->push_back(piece);
    }
    return true;
}
