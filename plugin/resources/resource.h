// Resource identifiers of fl-Kronex.
#pragma once

#define IDR_PIPL 16000

// Diagnostic messages of the DV reader; the Russian twins stand at id + 100.
#define IDS_NOT_RIFF_AVI 1
#define IDS_NOT_DV 2
#define IDS_HEADER_READ 3
#define IDS_STREAM_HEADER_READ 4
#define IDS_INDEX_READ 5
#define IDS_NO_MEMORY 6
#define IDS_FRAME_READ 7
#define IDS_FRAME_POSITION 9
#define IDS_RUSSIAN_OFFSET 100

#define IDS_HOST_VERSION_WARNING 18

// The settings dialog, its about box and their Russian twins. The plug-in loads
// the ids without _RU; the twins stand beside them for a Russian build.
#define IDD_SETTINGS 101
#define IDD_SETTINGS_RU 116
#define IDD_ABOUT 109
#define IDD_ABOUT_RU 114
#define IDB_ABOUT 110
#define IDC_PREVIEW_CURSOR 111

// Page templates of the settings dialog, in tab order.
#define IDD_DATETIME_PAGE 118
#define IDD_TIMECODE_PAGE 122
#define IDD_FORMAT_PAGE 123
#define IDD_POSITION_PAGE 124

// Settings dialog
#define IDC_HELP_BUTTON 9
#define IDC_ABOUT_BUTTON 20
#define IDC_PREVIEW 1000
#define IDC_SAVE_AS_DEFAULT 1024
#define IDC_MODE 1048
#define IDC_PAGE_TABS 1052
#define IDC_SHOW_DURATION 1064

// About box
#define IDC_VERSION_LINE 1027
#define IDC_SUPPORT_LINE 1051

// The about picture and the hand cursor are made at build time from the
// sources in plugin/resources/art by scripts/make-art.py.
