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

#define IDD_SETTINGS 101
