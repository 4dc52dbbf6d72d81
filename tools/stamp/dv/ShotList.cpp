/*
 * Reads frames into small per-frame records, cuts them into stretches wherever the date state, the
 * clock or a start marker changes, then joins stretches that a short disturbance separated. Damage
 * is counted last, over the final shots, and each shot can be written as a CSV row.
 */
#include "tools/stamp/dv/ShotList.h"

#include <cstdio>

#include "tools/stamp/dv/DvDamage.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/dv/FrameFacts.h"
#include "tools/stamp/util/FrameTime.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/util/ProgressLine.h"

namespace {

constexpr uint32_t kProgressStep = 1024;

uint32_t Length(const Shot& shot) { return shot.last - shot.first + 1; }

// The stretches where the clock runs on from frame to frame, and the stretches
// without a date between them.
std::vector<Shot> Stretches(const std::vector<ShotFrame>& frames) {
    std::vector<Shot> stretches;
    for (uint32_t frame = 0; frame < frames.size(); ++frame) {
        const FrameClock& clock = frames[frame].clock;
        const bool dated = clock.state == FrameState::kDated;
        // Only the first frame of a run of markers counts: with markers on frames 100 to 103,
        // frame 100 splits and the other three do not.
        const bool marked = frames[frame].startMarker && (frame == 0 || !frames[frame - 1].startMarker);
        if (!stretches.empty()) {
            Shot& current = stretches.back();
            const bool sameKind = current.dated == dated;
            // Undated frames extend an undated stretch whatever their markers say, while dated
            // ones need a clock at most one second on and no new marker.
            if (sameKind && (!dated || (!marked && ClockContinues(current.lastStamp, clock.stamp, 1)))) {
                current.last = frame;
                current.lastTime = clock.time;
                current.lastStamp = clock.stamp;
                continue;
            }
        }
        Shot shot;
        shot.first = shot.last = frame;
        shot.dated = dated;
        shot.firstTime = shot.lastTime = clock.time;
        shot.firstStamp = shot.lastStamp = clock.stamp;
        // The order decides when several reasons apply: frame 0 is a file start even without a
        // date, and an undated stretch is "no date" even if marked.
        shot.start = stretches.empty() ? ShotStart::kFileStart
                     : !dated          ? ShotStart::kNoDate
                     : marked          ? ShotStart::kStartMarker
                                       : ShotStart::kClockJump;
        stretches.push_back(shot);
    }
    return stretches;
}

}  // namespace

std::vector<Shot> FindShots(const std::vector<ShotFrame>& frames, uint32_t framesPerSecond) {
    std::vector<Shot> shots;
    for (const Shot& stretch : Stretches(frames)) {
        // Behind a dated stretch, look back over short stretches for a shot that
        // this one continues: the stretches between are a disturbance within it.
        // A start marker is the camcorder's word that a recording begins.
        bool joined = false;
        uint32_t gap = 0;
        const bool mayJoin = stretch.dated && stretch.start != ShotStart::kStartMarker;
        // The last shot kept is always taken as part of the gap, so at least two are needed: the
        // gap and a shot before it. The gap may hold several stretches, including dated ones with
        // a misread clock.
        for (size_t kept = shots.size(); mayJoin && kept > 1; --kept) {
            gap += Length(shots[kept - 1]);
            // The gap only grows further back, so the search ends here; 12 frames are still
            // bridged, 13 are not.
            if (gap > kMaxDisturbanceFrames) break;
            Shot& before = shots[kept - 2];
            // The gap rounded up to whole seconds, plus the one second allowed between neighbours:
            // 5 frames at 25 per second give 1 + 29 / 25 = 2.
            const uint32_t seconds = 1 + (gap + framesPerSecond - 1) / framesPerSecond;
            if (before.dated && ClockContinues(before.lastStamp, stretch.firstStamp, seconds)) {
                before.last = stretch.last;
                before.lastTime = stretch.lastTime;
                before.lastStamp = stretch.lastStamp;
                // Drops the gap's shots and leaves the extended one last, so its range now covers
                // their frames and a later stretch can join it in turn.
                shots.resize(kept - 1);
                joined = true;
                break;
            }
        }
        if (!joined) shots.push_back(stretch);
    }
    // Counting waits until the joins are done, so damaged frames inside a bridged gap count
    // towards the shot around them.
    for (Shot& shot : shots) {
        for (uint32_t frame = shot.first; frame <= shot.last; ++frame) shot.damagedFrames += frames[frame].damaged;
    }
    return shots;
}

ShotFrame ShotFrameOf(const FrameFacts& facts) {
    ShotFrame shotFrame;
    shotFrame.clock = facts.clock;
    shotFrame.startMarker = facts.marks.Start();
    shotFrame.damaged = facts.damage.Any();
    return shotFrame;
}

std::vector<Shot> ReadShots(CDvPackReader& reader, uint32_t frames, CProgressLine* progress, CDamageTally* damage) {
    std::vector<ShotFrame> read;
    read.reserve(frames);
    FrameFacts facts;
    for (uint32_t frame = 0; frame < frames && !Interrupted(); ++frame) {
        if (progress && frame % kProgressStep == 0) progress->Update(frame);
        ReadFrameFacts(reader, frame, &facts);
        read.push_back(ShotFrameOf(facts));
        if (damage && facts.whole) damage->Add(frame, facts.damage);
    }
    // After an interruption the shots cover just the frames read so far. The rate serves only to
    // turn a gap into seconds, so a whole number is enough.
    return FindShots(read, reader.Pal() ? 25 : 30);
}

const char* ShotStartText(ShotStart start) {
    switch (start) {
    case ShotStart::kFileStart:
        return "file start";
    case ShotStart::kClockJump:
        return "clock jump";
    case ShotStart::kNoDate:
        return "no date";
    case ShotStart::kStartMarker:
        return "start marker";
    }
    return "";
}

std::string ShotRow(size_t number, const Shot& shot, uint32_t rateNumerator, uint32_t rateDenominator) {
    const std::string duration = FramesDuration(Length(shot), rateNumerator, rateDenominator);
    // Three commas make four empty fields, which keeps an undated row in step with the header's
    // date and time columns.
    const std::string times =
        shot.dated ? DateTimeCsv(shot.firstTime) + "," + DateTimeCsv(shot.lastTime) : std::string(",,,");
    return std::to_string(number) + "," + std::to_string(shot.first) + "," + std::to_string(shot.last) + "," + times +
           "," + duration + "," + ShotStartText(shot.start) + "," + std::to_string(shot.damagedFrames) + "\n";
}
