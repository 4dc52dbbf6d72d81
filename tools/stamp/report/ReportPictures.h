// The pictures of a tape's report page: each recording's first and middle frame
// as a small JPEG, decoded by ffmpeg from those frames alone.
#pragma once

#include <string>
#include <vector>

#include "tools/stamp/report/TapeDescription.h"

class CDvPackReader;
class CProcessLauncher;

// The JPEG files that follow one another in bytes, as ffmpeg's image2pipe writes
// them; false when the bytes are anything else (or a file is cut short).
bool SplitJpegStream(const std::string& bytes, std::vector<std::string>* pictures);

// Fills the pictures that the tape's recordings name: the frames are read
// through the reader into a temporary raw DV file, which one ffmpeg run decodes.
// A frame that cannot be read gets no picture. False, with the reason naming
// shownName (the input as the user gave it), when ffmpeg fails.
bool DrawReportPictures(CProcessLauncher& launcher, CDvPackReader& reader, const std::string& shownName,
                        TapeReport* tape, std::string* error);
