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

// Pages of the settings dialog and the format list editor. The Russian twins
// carry the same controls under their own template ids.
#define IDD_DATETIME_PAGE KRONEX_UI_ID(118, IDD_DATETIME_PAGE_RU)
#define IDD_DATETIME_PAGE_RU 115
#define IDD_TIMECODE_PAGE KRONEX_UI_ID(122, IDD_TIMECODE_PAGE_RU)
#define IDD_TIMECODE_PAGE_RU 119
#define IDD_FORMAT_PAGE KRONEX_UI_ID(123, IDD_FORMAT_PAGE_RU)
#define IDD_FORMAT_PAGE_RU 120
#define IDD_POSITION_PAGE KRONEX_UI_ID(124, IDD_POSITION_PAGE_RU)
#define IDD_POSITION_PAGE_RU 121
#define IDD_FORMAT_EDITOR KRONEX_UI_ID(112, IDD_FORMAT_EDITOR_RU)
#define IDD_FORMAT_EDITOR_RU 117

// Both content pages
#define IDC_TITLE 1062

// Date and time page
#define IDC_DATE_FORMAT 1014
#define IDC_TIME_FORMAT 1016
#define IDC_EDIT_TIME_FORMATS 1029
#define IDC_EDIT_DATE_FORMATS 1030
#define IDC_ADJUST_YEARS 1068
#define IDC_ADJUST_MONTHS 1069
#define IDC_ADJUST_DAYS 1070
#define IDC_ADJUST_HOURS 1071
#define IDC_ADJUST_MINUTES 1072
#define IDC_ADJUST_SECONDS 1073

// Timecode page
#define IDC_TIMECODE_TIMELINE 1053
#define IDC_TIMECODE_CLIP 1054
#define IDC_TIMECODE_FILE 1055
#define IDC_TIMECODE_TAPE 1056
#define IDC_INITIAL_LABEL 1058
#define IDC_SHOW_PREFIX 1061
#define IDC_SHOW_FRAMES 1063
#define IDC_FORM_SMPTE 1065
#define IDC_FORM_TIME 1066
#define IDC_FORM_FRAMES 1067
#define IDC_START_FRAMES 1074
#define IDC_START_SECONDS 1076
#define IDC_START_MINUTES 1077
#define IDC_START_HOURS 1079
#define IDC_SHOW_HOURS 1080

// Format page
#define IDC_SWATCH_TEXT 1003
#define IDC_SWATCH_OUTLINE 1004
#define IDC_SWATCH_BACKGROUND 1005
#define IDC_SWATCH_SHADOW 1006
#define IDC_FONT_BUTTON 1015
#define IDC_ALIGNMENT 1023
#define IDC_OUTLINE 1028
#define IDC_SHADOW 1031
#define IDC_TRANSPARENCY 1049
#define IDC_TRANSPARENCY_SPIN 1050
#define IDC_BACKGROUND 1059

// Position page
#define IDC_POS_X 1008
#define IDC_POS_X_SPIN 1009
#define IDC_ANGLE 1010
#define IDC_ANGLE_SPIN 1011
#define IDC_POS_Y 1012
#define IDC_POS_Y_SPIN 1013
#define IDC_TIME_ABOVE 1017
#define IDC_DATE_ABOVE 1018
#define IDC_SINGLE_LINE 1038

// Format list editor
#define IDC_PICTURE 1014
#define IDC_PICTURE_LIST 1030
#define IDC_ADD 1032
#define IDC_REMOVE 1033
#define IDC_FORMAT_HELP 1034
#define IDC_UPDATE 1035
#define IDC_EXAMPLE 1036
