/*
 * Fills the date-and-time page from the working settings and writes the user's edits straight back
 * to them, each followed by a preview refresh. OnControl passes the control notifications to the
 * handlers. The date and time lists share the same methods, told apart by a PictureList value that
 * selects the combo box, the settings index and the pictures. A combo box position is the slot
 * number itself, so a changed list needs its combo box refilled, as OnEditFormats does.
 */
#include "plugin/settings/DateTimePage.h"

#include "plugin/resources/resource.h"
#include "plugin/settings/FormatListEditor.h"
#include "plugin/settings/FormatPictures.h"
#include "plugin/settings/PageFields.h"
#include "plugin/settings/SettingsState.h"

namespace {

// Years are signed 16 bits and take 5 characters ("-9999").
constexpr int kYearChars = 5;

// The five one-byte adjustments, left to right after the years.
constexpr SignedByteEdit<DateAdjustment> kDateParts[] = {
    {IDC_ADJUST_MONTHS, &DateAdjustment::months},
    {IDC_ADJUST_DAYS, &DateAdjustment::days},
};
constexpr SignedByteEdit<TimeAdjustment> kTimeParts[] = {
    {IDC_ADJUST_HOURS, &TimeAdjustment::hours},
    {IDC_ADJUST_MINUTES, &TimeAdjustment::minutes},
    {IDC_ADJUST_SECONDS, &TimeAdjustment::seconds},
};

// The returned field holds just an offset into FilterSettings, so the callers read and write
// either index with the same Get and Set.
SettingsField<uint32_t> SelectedIndex(PictureList list) {
    return {list == PictureList::Time ? offsetof(FilterSettings, timeformat) : offsetof(FilterSettings, dateformat)};
}

int ComboOf(PictureList list) {
    return list == PictureList::Time ? IDC_TIME_FORMAT : IDC_DATE_FORMAT;
}

}  // namespace

CDateTimePage::CDateTimePage(CSettingsState& dialog) : CSettingsPage(dialog, IDD_DATETIME_PAGE) {}

// Every entry shows what the caption would show for the sample time; the chosen
// index is brought back into the list when the list has become shorter.
void CDateTimePage::FillFormatCombo(PictureList list) {
    HWND combo = GetDlgItem(window_, ComboOf(list));
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    const PictureListRef pictures = ListOf(list);
    // Entries are added in slot order because OnFormatChosen stores the combo box position as the
    // slot index. Slot 0 is not formatted and keeps the fixed text.
    for (uint32_t slot = 0; slot < *pictures.count && slot < kFormatSlots; ++slot) {
        char text[kFormattedSize] = "<empty>";
        if (slot != 0) FormatWithPicture(list, pictures.slots[slot], dialog_.sampleTime, text);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    const SettingsField<uint32_t> index = SelectedIndex(list);
    const uint32_t selected = ClampFormatIndex(index.Get(dialog_.workingSettings), *pictures.count);
    index.Set(dialog_.workingSettings, selected);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so OnFormatChosen does not run here: the index had to
    // be stored above, and OnEditFormats refreshes the preview itself.
    SendMessageA(combo, CB_SETCURSEL, selected, 0);
}

void CDateTimePage::OnInit() {
    ShowTitle(window_, dialog_.workingSettings);
    ShowNumber(window_, IDC_ADJUST_YEARS, DateAdjustment::Of(dialog_.workingSettings).years);
    for (const auto& edit : kDateParts) ShowSignedByte(window_, dialog_.workingSettings, edit);
    for (const auto& edit : kTimeParts) ShowSignedByte(window_, dialog_.workingSettings, edit);
    FillFormatCombo(PictureList::Date);
    FillFormatCombo(PictureList::Time);
}

void CDateTimePage::OnFormatChosen(PictureList list) {
    const LRESULT selected = SendDlgItemMessageA(window_, ComboOf(list), CB_GETCURSEL, 0, 0);
    // CB_ERR is -1; stored as an unsigned index it would become 4294967295.
    if (selected == CB_ERR) return;
    SelectedIndex(list).Set(dialog_.workingSettings, static_cast<uint32_t>(selected));
    dialog_.RefreshPreview();
}

void CDateTimePage::OnEditFormats(PictureList list) {
    RunFormatListEditor(window_, list);
    // The result of the editor is not looked at: after Cancel the lists are unchanged and the
    // refill gives the same entries.
    FillFormatCombo(list);
    // The chosen slot may now hold another picture, or the index was pulled back.
    dialog_.RefreshPreview();
}

void CDateTimePage::OnTitleChanged() {
    StoreTitle(window_, dialog_.workingSettings);
    dialog_.RefreshPreview();
}

void CDateTimePage::OnYearsChanged() {
    // The whole date adjustment is read, changed and stored again, so that months and days keep
    // their values when only the years are typed.
    DateAdjustment date = DateAdjustment::Of(dialog_.workingSettings);
    date.years = LowWord(ReadDecimal(window_, IDC_ADJUST_YEARS, kYearChars));
    date.StoreIn(dialog_.workingSettings);
    dialog_.RefreshPreview();
}

void CDateTimePage::OnAdjustmentChanged(int id) {
    // The id stands in just one of the two tables, so both are offered it and the five edits can
    // share this handler.
    StoreSignedByte(window_, dialog_.workingSettings, kDateParts, id);
    StoreSignedByte(window_, dialog_.workingSettings, kTimeParts, id);
    dialog_.RefreshPreview();
}

void CDateTimePage::OnControl(int id, int code) {
    switch (id) {
        case IDC_DATE_FORMAT:
            if (code == CBN_SELCHANGE) OnFormatChosen(PictureList::Date);
            return;
        case IDC_TIME_FORMAT:
            if (code == CBN_SELCHANGE) OnFormatChosen(PictureList::Time);
            return;
        case IDC_EDIT_DATE_FORMATS:
            OnEditFormats(PictureList::Date);
            return;
        case IDC_EDIT_TIME_FORMATS:
            OnEditFormats(PictureList::Time);
            return;
        case IDC_TITLE:
            if (code == EN_CHANGE) OnTitleChanged();
            return;
        case IDC_ADJUST_YEARS:
            if (code == EN_CHANGE) OnYearsChanged();
            return;
        case IDC_ADJUST_MONTHS:
        case IDC_ADJUST_DAYS:
        case IDC_ADJUST_HOURS:
        case IDC_ADJUST_MINUTES:
        case IDC_ADJUST_SECONDS:
            if (code == EN_CHANGE) OnAdjustmentChanged(id);
            return;
        default:
            return;
    }
}
