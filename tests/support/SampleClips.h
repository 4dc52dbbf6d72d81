// The DV clips that scripts/make-sample-dv.sh makes in the "samples" folder beside
// the test programs: pal.avi and ntsc.avi (and their raw .dv), recorded
// 2002-05-07 09:03:07 with tape time code 10:20:30:12.
#pragma once

#include <string>

std::string SamplePath(const char* name);
