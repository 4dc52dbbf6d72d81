// Resource identifiers of fl-Kronex.
#pragma once

#define IDR_PIPL 16000

// The Russian build of the plug-in (KRONEX_RUSSIAN_UI, given to the compiler
// only) takes every dialog and shown string by its Russian twin's id. The
// resource script always sees the English ids, under which it defines the
// English originals.
#if defined(KRONEX_RUSSIAN_UI) && !defined(RC_INVOKED)
#define KRONEX_UI_ID(english, russian) (russian)
#else
#define KRONEX_UI_ID(english, russian) (english)
#endif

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

#define IDS_HOST_VERSION_WARNING KRONEX_UI_ID(18, 118)

// The settings dialog, its about box and their Russian twins (the _RU ids name
// the twins in the resource script).
#define IDD_SETTINGS KRONEX_UI_ID(101, 116)
#define IDD_SETTINGS_RU 116
#define IDD_ABOUT KRONEX_UI_ID(109, 114)
#define IDD_ABOUT_RU 114
#define IDB_ABOUT 110
#define IDC_PREVIEW_CURSOR 111

// Page templates of the settings dialog, in tab order.
#define IDD_DATETIME_PAGE KRONEX_UI_ID(118, 115)
#define IDD_TIMECODE_PAGE KRONEX_UI_ID(122, 119)
#define IDD_FORMAT_PAGE KRONEX_UI_ID(123, 120)
#define IDD_POSITION_PAGE KRONEX_UI_ID(124, 121)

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
