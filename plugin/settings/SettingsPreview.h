// The settings dialog's preview: the clip's first frame, 360 pixels wide, with the
// caption drawn by the filter's own renderer from the dialog's working copy, and dotted
// guides at 5 % and 10 % from the edges. A click moves the caption's anchor.
#pragma once

#include <windows.h>

#include <cstdint>

class CSettingsState;

constexpr int32_t kPreviewWidth = 360;

// Rows of the preview image for a frame of frameWidth x frameHeight (MulDiv
// rounding); 0 when such a frame cannot be shown.
int32_t PreviewImageHeight(int32_t frameWidth, int32_t frameHeight);

// Draws the preview onto dc, the preview control's device context, whose client
// area is client.
void DrawPreview(CSettingsState& dialog, HDC dc, const RECT& client);

// Moves the caption's anchor to the cursor, when it lies inside the preview
// control's client edge; positionPage, when the position page is shown, gets the
// new pixel position in its X and Y edits.
void PlaceCaptionAtCursor(CSettingsState& dialog, HWND control, HWND positionPage);
