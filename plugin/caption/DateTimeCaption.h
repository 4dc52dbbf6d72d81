// The date-and-time caption: the title template with its place-holders, then the
// adjusted recording date and time formatted with the user's pictures.
#pragma once

#include <windows.h>

#include <cstddef>

#include "plugin/dv/DvCameraSettings.h"
#include "plugin/shared/FilterSettings.h"

// Writes the caption for a recording time into text (at most capacity - 1
// characters and a zero). recorded is not changed; camera (may be null) holds the
// frame's camera settings for the title's codes. timeformat and dateformat of the
// settings are clamped in place to their lists.
void ComposeDateTimeCaption(FilterSettings* settings, const SYSTEMTIME& recorded, const DvCameraSettings* camera,
                            char* text, size_t capacity);

// The title template of either caption mode: line breaks expanded, the camera
// codes replaced by the frame's settings (nothing for a field it does not carry, or
// when camera is null) and, on hosts whose clip locator runs (interface 8 and
// below), "%f" replaced by the source file's name. Replaces text.
void ExpandTitle(const FilterSettings& settings, const DvCameraSettings* camera, char* text, size_t capacity);

// Copies text, replacing each camera code by its field of camera: %a the iris
// (F-number), %s the shutter speed, %g the gain, %e the exposure mode, %w the
// white balance, %o the focus, %z the focal length and electronic zoom, %i the
// image stabiliser. The result is cut at capacity - 1 characters.
void ExpandCameraCodes(const char* text, char* buffer, size_t capacity, const DvCameraSettings* camera);

// Which picture list a picture belongs to: dates and times are formatted by
// different system calls.
enum class PictureList { Date, Time };

constexpr size_t kFormattedSize = 50;  // a formatted date or time and its zero

// Formats time with a picture of the given list for the user's locale (time
// pictures with their minute-count tokens expanded): what the caption shows and
// what the settings dialog's combo boxes and the format list editor show for it.
// False, with an empty text, when the system cannot apply the picture.
bool FormatWithPicture(PictureList list, const char* picture, const SYSTEMTIME& time,
                       char (&text)[kFormattedSize]);

// Copies a template, turning each backslash-n pair into a line feed. limit is the
// size of both the template field and the buffer: at most limit bytes of the
// template are read (it need not be terminated within them) and at most limit - 1
// characters are written before the zero.
void ExpandLineBreaks(const char* templ, char* buffer, size_t limit);

// Copies text, replacing each "%f" by the last backslash-separated component of
// path, and cuts the result at capacity - 1 characters.
void ExpandFileName(const char* text, char* buffer, size_t capacity, const char* path);

// Copies a time picture, replacing the minute-count tokens by the minutes since
// midnight M: "%9" gives M as two digits, "%#9" plainly; beyond 90 both read
// "90+" and the excess. The result is cut at capacity - 1 characters.
void ExpandMinuteCount(const char* picture, char* buffer, size_t capacity, const SYSTEMTIME& time);
