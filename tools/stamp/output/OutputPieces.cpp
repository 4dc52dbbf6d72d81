#include "tools/stamp/output/OutputPieces.h"

#include <windows.h>

#include <cstdio>
#include <map>
#include <set>

#include "plugin/shared/Timecode.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/dv/RecordingClock.h"
#include "tools/stamp/output/RecordingName.h"
#include "tools/stamp/dv/ShotList.h"
#include "tools/stamp/util/TextConvert.h"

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

std::wstring ShotName(const std::wstring& path, size_t number) {
    const size_t dot = path.size() - ExtensionOf(path).size();
    wchar_t suffix[16];
    swprintf(suffix, 16, L"-%03u", static_cast<unsigned>(number));
    return path.substr(0, dot) + suffix + path.substr(dot);
}

bool ListPieces(CDvPackReader& reader, const FrameRange& whole, uint32_t frames, const std::wstring& outputPath,
                const std::string& shownOutput, bool splitShots, const std::wstring& pattern,
                const std::function<bool(const std::wstring&)>& taken, CProgressLine* progress,
                std::vector<OutputPiece>* pieces, std::string* error) {
    std::vector<Shot> shots;
    if (splitShots) {
        shots = ReadShots(reader, frames, progress);
    } else {
        Shot all;
        all.dated = FirstRecordingTime(reader, frames, &all.firstTime);
        shots.push_back(all);
    }
    const std::wstring folder = FolderOf(outputPath);
    const std::wstring extension = ExtensionOf(outputPath);
    const std::string shownFolder = shownOutput.substr(0, shownOutput.find_last_of("\\/") + 1);
    std::set<std::wstring> named;  // in lower case
    const auto isTaken = [&taken, &named](const std::wstring& path) {
        return named.count(LowerCase(path)) > 0 || taken(path);
    };
    // Recordings that the pattern gives one name share a row of suffixes, which
    // is handed out in tape order when the group's first piece is named.
    struct Group {
        size_t pieces = 0;
        std::vector<std::wstring> row;
        size_t next = 0;
    };
    std::map<std::wstring, Group> groups;  // by the name in lower case
    const auto patternName = [&](const Shot& shot) {
        return folder + L"\\" + ExpandNamePattern(pattern, shot.firstTime) + extension;
    };
    if (!pattern.empty()) {
        for (const Shot& shot : shots) {
            if (shot.dated) ++groups[LowerCase(patternName(shot))].pieces;
        }
    }
    pieces->clear();
    for (size_t i = 0; i < shots.size(); ++i) {
        const Shot& shot = shots[i];
        OutputPiece piece;
        piece.range = whole;
        if (splitShots) {
            piece.range.first = shot.first;
            piece.range.count = shot.last - shot.first + 1;
            piece.name = "shot " + std::to_string(i + 1) + " of " + std::to_string(shots.size());
        }
        piece.tags.dated = shot.dated;
        piece.tags.recorded = shot.firstTime;
        // The source's own timecode tag is that of its first frame.
        piece.tags.retimed = piece.range.first > 0;
        if (piece.tags.retimed) piece.tags.timecode = TapeTimecode(reader, piece.range.first);
        piece.path = splitShots ? ShotName(outputPath, i + 1) : outputPath;
        if (!pattern.empty()) {
            Group* group = shot.dated ? &groups[LowerCase(patternName(shot))] : nullptr;
            if (group && group->pieces > 1) {
                if (group->row.empty()) {
                    group->row = FreeNameRow(patternName(shot), group->pieces, isTaken);
                    for (const std::wstring& name : group->row) named.insert(LowerCase(name));
                }
                piece.path = group->next < group->row.size() ? group->row[group->next++] : std::wstring();
            } else {
                piece.path = FreeName(group ? patternName(shot) : piece.path, isTaken);
            }
            if (piece.path.empty()) {
                *error = "every name from " + Utf8FromWide(pattern) + " with a suffix up to -9999 is taken in " +
                         shownFolder;
                return false;
            }
        }
        piece.shown = shownFolder + Utf8FromWide(FileNameOf(piece.path));
        named.insert(LowerCase(piece.path));
        pieces->push_back(piece);
    }
    return true;
}
