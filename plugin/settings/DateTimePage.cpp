#include "plugin/settings/DateTimePage.h"

#include <cstring>

#include "plugin/resources/resource.h"
#include "plugin/settings/FormatListEditor.h"
#include "plugin/settings/FormatPictures.h"
#include "plugin/settings/PageFields.h"

namespace {

// Parsed widths: years take 5 characters ("-9999"), the others 3 ("-99").
constexpr int kYearChars = 5;
constexpr int kByteChars = 3;

int16_t StoredYears() {
    int16_t years;
    std::memcpy(&years, &workingSettings.dateadjust[2], sizeof(years));
    return years;
}

void StoreYears(int16_t years) {
    std::memcpy(&workingSettings.dateadjust[2], &years, sizeof(years));
}

// The five one-byte adjustments and where each is kept.
struct ByteAdjustment {
    int id;
    int8_t* field;
};
const ByteAdjustment kByteAdjustments[] = {
    {IDC_ADJUST_MONTHS, &workingSettings.dateadjust[1]}, {IDC_ADJUST_DAYS, &workingSettings.dateadjust[0]},
    {IDC_ADJUST_HOURS, &workingSettings.timeadjust[2]},  {IDC_ADJUST_MINUTES, &workingSettings.timeadjust[1]},
    {IDC_ADJUST_SECONDS, &workingSettings.timeadjust[0]},
};

uint32_t& SelectedIndex(PictureList list) {
    return list == PictureList::Time ? workingSettings.timeformat : workingSettings.dateformat;
}

int ComboOf(PictureList list) {
    return list == PictureList::Time ? IDC_TIME_FORMAT : IDC_DATE_FORMAT;
}

// Every entry shows what the caption would show for sampleTime; the chosen index
// is brought back into the list when the list has become shorter.
void FillFormatCombo(HWND page, PictureList list) {
    if (!hostRecordRef) return;
    HWND combo = GetDlgItem(page, ComboOf(list));
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    const PictureListRef pictures = ListOf(list);
    for (uint32_t slot = 0; slot < *pictures.count && slot < kFormatSlots; ++slot) {
        char text[kFormattedSize] = "<empty>";
        if (slot != 0) FormatWithPicture(list, pictures.slots[slot], sampleTime, text);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    uint32_t& index = SelectedIndex(list);
    index = ClampFormatIndex(index, *pictures.count);
    SendMessageA(combo, CB_SETCURSEL, index, 0);
}

void EditList(HWND page, PictureList list) {
    RunFormatListEditor(page, list);
    FillFormatCombo(page, list);
    // The chosen slot may now hold another picture, or the index was pulled back.
    RefreshPreview(page);
}

void InitPage(HWND page) {
    PlacePage(page);
    ShowTitle(page);
    SetDlgItemInt(page, IDC_ADJUST_YEARS, static_cast<UINT>(StoredYears()), TRUE);
    for (const ByteAdjustment& adjustment : kByteAdjustments) {
        SetDlgItemInt(page, adjustment.id, static_cast<UINT>(*adjustment.field), TRUE);
    }
    FillFormatCombo(page, PictureList::Date);
    FillFormatCombo(page, PictureList::Time);
}

void OnAdjustmentChanged(HWND page, int id) {
    if (!hostRecordRef) return;
    if (id == IDC_ADJUST_YEARS) {
        StoreYears(LowWord(ReadDecimal(page, id, kYearChars)));
    } else {
        for (const ByteAdjustment& adjustment : kByteAdjustments) {
            if (adjustment.id == id) *adjustment.field = LowByte(ReadDecimal(page, id, kByteChars));
        }
    }
    RefreshPreview(page);
}

void OnCommand(HWND page, int id, int code) {
    switch (id) {
        case IDC_DATE_FORMAT:
        case IDC_TIME_FORMAT:
            if (code == CBN_SELCHANGE) {
                const LRESULT selected = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
                if (selected == CB_ERR) return;
                SelectedIndex(id == IDC_TIME_FORMAT ? PictureList::Time : PictureList::Date) =
                    static_cast<uint32_t>(selected);
                RefreshPreview(page);
            }
            return;
        case IDC_EDIT_DATE_FORMATS:
            EditList(page, PictureList::Date);
            return;
        case IDC_EDIT_TIME_FORMATS:
            EditList(page, PictureList::Time);
            return;
        case IDC_TITLE:
            if (code == EN_CHANGE) {
                StoreTitle(page);
                RefreshPreview(page);
            }
            return;
        case IDC_ADJUST_YEARS:
        case IDC_ADJUST_MONTHS:
        case IDC_ADJUST_DAYS:
        case IDC_ADJUST_HOURS:
        case IDC_ADJUST_MINUTES:
        case IDC_ADJUST_SECONDS:
            if (code == EN_CHANGE) OnAdjustmentChanged(page, id);
            return;
        default:
            return;
    }
}

}  // namespace

INT_PTR CALLBACK DateTimePageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
    return PageMessage({InitPage, OnCommand, nullptr}, page, message, wParam);
}
