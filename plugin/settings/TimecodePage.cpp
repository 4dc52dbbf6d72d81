#include "plugin/settings/TimecodePage.h"

#include <iterator>

#include "plugin/resources/resource.h"
#include "plugin/settings/PageFields.h"

namespace {

constexpr int kStartChars = 3;  // "-99"

struct Bit {
    int id;
    uint32_t mask;
};
const Bit kTimecodeBits[] = {
    {IDC_TIMECODE_TIMELINE, kTimecodeTimeline},
    {IDC_TIMECODE_CLIP, kTimecodeClip},
    {IDC_TIMECODE_FILE, kTimecodeFile},
    {IDC_TIMECODE_TAPE, kTimecodeTape},
};
const Bit kFlagBits[] = {
    {IDC_SHOW_PREFIX, kFlagShowPrefix},
    {IDC_SHOW_HOURS, kFlagShowHours},
    {IDC_SHOW_FRAMES, kFlagShowFrames},
};

// Initial value edits and their bytes of timecodestart, left to right.
struct StartPart {
    int id;
    int byte;
};
const StartPart kStartParts[] = {
    {IDC_START_HOURS, 3},
    {IDC_START_MINUTES, 2},
    {IDC_START_SECONDS, 1},
    {IDC_START_FRAMES, 0},
};

void SetBit(uint32_t& field, uint32_t mask, bool set) {
    field = set ? (field | mask) : (field & ~mask);
}

// The frames/ticks box means ticks in the clock form; the frame-count form shows
// neither hours nor frames.
void ApplyDisplayForm(HWND page) {
    const uint32_t form = workingSettings.timecodemode & kTimecodeFormMask;
    if (form == kTimecodeFormMask) return;
    SetDlgItemTextA(page, IDC_SHOW_FRAMES, form == kTimecodeFormTime ? "Show ticks" : "Show frames");
    const BOOL enabled = form != kTimecodeFormFrames;
    EnableWindow(GetDlgItem(page, IDC_SHOW_FRAMES), enabled);
    EnableWindow(GetDlgItem(page, IDC_SHOW_HOURS), enabled);
}

// The initial value is added to the timeline or clip timecode only, so its label
// names the one in use and its edits are open only while one of them is shown.
void ApplyInitialValueLabel(HWND page) {
    const uint32_t mode = workingSettings.timecodemode;
    if (mode & kTimecodeTimeline) {
        SetDlgItemTextA(page, IDC_INITIAL_LABEL, "Initial value of timecode (Timeline)");
    } else if (mode & kTimecodeClip) {
        SetDlgItemTextA(page, IDC_INITIAL_LABEL, "Initial value of timecode (clip)");
    }
    const BOOL enabled = (mode & (kTimecodeTimeline | kTimecodeClip)) != 0;
    for (const StartPart& part : kStartParts) EnableWindow(GetDlgItem(page, part.id), enabled);
}

void InitPage(HWND page) {
    PlacePage(page);
    ShowTitle(page);
    for (const Bit& bit : kTimecodeBits) SetChecked(page, bit.id, (workingSettings.timecodemode & bit.mask) != 0);
    const uint32_t form = workingSettings.timecodemode & kTimecodeFormMask;
    SetChecked(page, IDC_FORM_SMPTE, form == kTimecodeFormSmpte);
    SetChecked(page, IDC_FORM_TIME, form == kTimecodeFormTime);
    SetChecked(page, IDC_FORM_FRAMES, form == kTimecodeFormFrames);
    ApplyDisplayForm(page);
    EnableWindow(GetDlgItem(page, IDC_TIMECODE_TAPE), workingSettings.sourceisdv != 0);
    for (const StartPart& part : kStartParts) {
        SetDlgItemInt(page, part.id, static_cast<UINT>(workingSettings.timecodestart[part.byte]), TRUE);
    }
    for (const Bit& bit : kFlagBits) SetChecked(page, bit.id, (workingSettings.flags & bit.mask) != 0);
    ApplyInitialValueLabel(page);
}

void OnFormClicked(HWND page) {
    uint32_t& mode = workingSettings.timecodemode;
    if (IsChecked(page, IDC_FORM_SMPTE)) {
        mode = (mode & ~kTimecodeFormMask) | kTimecodeFormSmpte;
    } else if (IsChecked(page, IDC_FORM_TIME)) {
        mode = (mode & ~kTimecodeFormMask) | kTimecodeFormTime;
    } else if (IsChecked(page, IDC_FORM_FRAMES)) {
        mode = (mode & ~kTimecodeFormMask) | kTimecodeFormFrames;
    }
    ApplyDisplayForm(page);
    RefreshPreview(page);
}

bool OnBitClicked(HWND page, int id, const Bit* bits, size_t count, uint32_t& field) {
    for (size_t i = 0; i < count; ++i) {
        if (bits[i].id != id) continue;
        SetBit(field, bits[i].mask, IsChecked(page, id));
        return true;
    }
    return false;
}

void OnCommand(HWND page, int id, int code) {
    if (id == IDC_TITLE) {
        // The preview shows the new text at its next redraw.
        if (code == EN_CHANGE) StoreTitle(page);
        return;
    }
    for (const StartPart& part : kStartParts) {
        if (part.id != id) continue;
        if (code == EN_CHANGE && hostRecordRef) {
            workingSettings.timecodestart[part.byte] = LowByte(ReadDecimal(page, id, kStartChars));
            RefreshPreview(page);
        }
        return;
    }
    if (code != BN_CLICKED) return;
    if (id == IDC_FORM_SMPTE || id == IDC_FORM_TIME || id == IDC_FORM_FRAMES) {
        OnFormClicked(page);
    } else if (OnBitClicked(page, id, kTimecodeBits, std::size(kTimecodeBits), workingSettings.timecodemode)) {
        if (id == IDC_TIMECODE_TIMELINE || id == IDC_TIMECODE_CLIP) ApplyInitialValueLabel(page);
        RefreshPreview(page);
    } else if (OnBitClicked(page, id, kFlagBits, std::size(kFlagBits), workingSettings.flags)) {
        RefreshPreview(page);
    }
}

}  // namespace

INT_PTR CALLBACK TimecodePageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
    return PageMessage({InitPage, OnCommand, nullptr}, page, message, wParam);
}
