#include "plugin/settings/TimecodePage.h"

#include "plugin/resources/resource.h"
#include "plugin/settings/PageFields.h"
#include "plugin/settings/SettingsState.h"

namespace {

// Pairs a check box with the bit it controls, so one table serves both filling the boxes and
// storing a click.
struct Bit {
    int id;
    uint32_t mask;
};
// Which timecodes are shown: bits of timecodemode.
constexpr Bit kSourceBits[] = {
    {IDC_TIMECODE_TIMELINE, kTimecodeTimeline},
    {IDC_TIMECODE_CLIP, kTimecodeClip},
    {IDC_TIMECODE_FILE, kTimecodeFile},
    {IDC_TIMECODE_TAPE, kTimecodeTape},
};
// The display options: bits of flags.
constexpr Bit kOptionBits[] = {
    {IDC_SHOW_PREFIX, kFlagShowPrefix},
    {IDC_SHOW_HOURS, kFlagShowHours},
    {IDC_SHOW_FRAMES, kFlagShowFrames},
};

// The initial value's edits, left to right.
constexpr SignedByteEdit<TimecodeStart> kStartParts[] = {
    {IDC_START_HOURS, &TimecodeStart::hours},
    {IDC_START_MINUTES, &TimecodeStart::minutes},
    {IDC_START_SECONDS, &TimecodeStart::seconds},
    {IDC_START_FRAMES, &TimecodeStart::frames},
};

// The field with the bit of the box id set as the box is checked.
template <size_t N>
uint32_t WithBoxBit(HWND page, int id, const Bit (&bits)[N], uint32_t field) {
    for (const Bit& bit : bits) {
        // The bit follows the box's state instead of being toggled, so a repeated notification
        // does no harm. With field 0x11, checking the clip box gives 0x13 and unchecking it gives
        // 0x11 again; the form bit 0x10 survives both.
        if (bit.id == id) return IsChecked(page, id) ? (field | bit.mask) : (field & ~bit.mask);
    }
    // An id outside the table leaves the field as it was.
    return field;
}

}  // namespace

CTimecodePage::CTimecodePage(CSettingsState& dialog) : CSettingsPage(dialog, IDD_TIMECODE_PAGE) {}

// The frames/ticks box means ticks in the clock form; the frame-count form shows
// neither hours nor frames.
void CTimecodePage::ApplyDisplayForm() {
    const uint32_t form = dialog_.workingSettings.timecodemode & kTimecodeFormMask;
    // 0x30 is none of the three forms, so the box's text and both enabled states stay as they are.
    // OnInit leaves all three form buttons unchecked for it.
    if (form == kTimecodeFormMask) return;
    // Only the text changes: under either name the box sets the same bit, kFlagShowFrames.
    SetDlgItemTextA(window_, IDC_SHOW_FRAMES, form == kTimecodeFormTime ? "Show ticks" : "Show frames");
    // Disabling leaves the flags bits alone, so the earlier choices return with the next form that
    // uses them.
    const BOOL enabled = form != kTimecodeFormFrames;
    EnableWindow(GetDlgItem(window_, IDC_SHOW_FRAMES), enabled);
    EnableWindow(GetDlgItem(window_, IDC_SHOW_HOURS), enabled);
}

// The initial value is added to the timeline or clip timecode only, so its label
// names the one in use and its edits are open only while one of them is shown.
void CTimecodePage::ApplyInitialValueLabel() {
    const uint32_t mode = dialog_.workingSettings.timecodemode;
    if (mode & kTimecodeTimeline) {
        SetDlgItemTextA(window_, IDC_INITIAL_LABEL, "Initial value of timecode (Timeline)");
    } else if (mode & kTimecodeClip) {
        SetDlgItemTextA(window_, IDC_INITIAL_LABEL, "Initial value of timecode (clip)");
    }
    const BOOL enabled = (mode & (kTimecodeTimeline | kTimecodeClip)) != 0;
    for (const SignedByteEdit<TimecodeStart>& part : kStartParts) EnableWindow(GetDlgItem(window_, part.id), enabled);
}

void CTimecodePage::OnInit() {
    const FilterSettings& settings = dialog_.workingSettings;
    ShowTitle(window_, settings);
    for (const Bit& bit : kSourceBits) SetChecked(window_, bit.id, (settings.timecodemode & bit.mask) != 0);
    const uint32_t form = settings.timecodemode & kTimecodeFormMask;
    SetChecked(window_, IDC_FORM_SMPTE, form == kTimecodeFormSmpte);
    SetChecked(window_, IDC_FORM_TIME, form == kTimecodeFormTime);
    SetChecked(window_, IDC_FORM_FRAMES, form == kTimecodeFormFrames);
    ApplyDisplayForm();
    EnableWindow(GetDlgItem(window_, IDC_TIMECODE_TAPE), settings.sourceisdv != 0);
    for (const SignedByteEdit<TimecodeStart>& part : kStartParts) ShowSignedByte(window_, settings, part);
    for (const Bit& bit : kOptionBits) SetChecked(window_, bit.id, (settings.flags & bit.mask) != 0);
    ApplyInitialValueLabel();
}

void CTimecodePage::OnTitleChanged() {
    // The preview shows the new text at its next redraw.
    StoreTitle(window_, dialog_.workingSettings);
}

void CTimecodePage::OnSourceClicked(int id) {
    FilterSettings& settings = dialog_.workingSettings;
    settings.timecodemode = WithBoxBit(window_, id, kSourceBits, settings.timecodemode);
    if (id == IDC_TIMECODE_TIMELINE || id == IDC_TIMECODE_CLIP) ApplyInitialValueLabel();
    dialog_.RefreshPreview();
}

void CTimecodePage::OnFormClicked() {
    FilterSettings& settings = dialog_.workingSettings;
    // Keeps the source bits while the form is replaced: 0x25 with the time form chosen becomes
    // 0x05, then 0x15. If no button is checked, the old form stays.
    const uint32_t others = settings.timecodemode & ~kTimecodeFormMask;
    if (IsChecked(window_, IDC_FORM_SMPTE)) {
        settings.timecodemode = others | kTimecodeFormSmpte;
    } else if (IsChecked(window_, IDC_FORM_TIME)) {
        settings.timecodemode = others | kTimecodeFormTime;
    } else if (IsChecked(window_, IDC_FORM_FRAMES)) {
        settings.timecodemode = others | kTimecodeFormFrames;
    }
    // Must follow the store, because it reads the form back from workingSettings.
    ApplyDisplayForm();
    dialog_.RefreshPreview();
}

void CTimecodePage::OnOptionClicked(int id) {
    FilterSettings& settings = dialog_.workingSettings;
    settings.flags = WithBoxBit(window_, id, kOptionBits, settings.flags);
    dialog_.RefreshPreview();
}

void CTimecodePage::OnStartChanged(int id) {
    StoreSignedByte(window_, dialog_.workingSettings, kStartParts, id);
    dialog_.RefreshPreview();
}

void CTimecodePage::OnControl(int id, int code) {
    switch (id) {
        case IDC_TITLE:
            if (code == EN_CHANGE) OnTitleChanged();
            return;
        case IDC_START_HOURS:
        case IDC_START_MINUTES:
        case IDC_START_SECONDS:
        case IDC_START_FRAMES:
            if (code == EN_CHANGE) OnStartChanged(id);
            return;
        case IDC_FORM_SMPTE:
        case IDC_FORM_TIME:
        case IDC_FORM_FRAMES:
            if (code == BN_CLICKED) OnFormClicked();
            return;
        case IDC_TIMECODE_TIMELINE:
        case IDC_TIMECODE_CLIP:
        case IDC_TIMECODE_FILE:
        case IDC_TIMECODE_TAPE:
            if (code == BN_CLICKED) OnSourceClicked(id);
            return;
        case IDC_SHOW_PREFIX:
        case IDC_SHOW_HOURS:
        case IDC_SHOW_FRAMES:
            if (code == BN_CLICKED) OnOptionClicked(id);
            return;
        default:
            return;
    }
}
