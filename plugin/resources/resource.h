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

#define IDD_SETTINGS KRONEX_UI_ID(101, 116)
