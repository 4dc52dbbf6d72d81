// --report: a tape's report page, alone, beside a list, or beside a stamping or
// copy run; with -o one page per input beside its outputs and an index page of
// them in the folder.
#pragma once

#include <string>
#include <vector>

#include "tools/stamp/plan/RunPlan.h"
#include "tools/stamp/report/TapeIndex.h"
#include "tools/stamp/run/RunContext.h"

class CDvPackReader;
struct DvAviInput;

// The job's report page, when the plan gives it one: reads the whole input (open
// in reader) for its description, has ffmpeg draw its pictures and writes the
// page; nothing appears there unless it is complete. entry, when given, receives
// the page's row of the index.
bool WriteJobReport(const RunContext& run, const StampJob& job, const DvAviInput& input, CDvPackReader& reader,
                    const std::string& label, TapeIndexEntry* entry, std::string* error);
// With -o: the index page of the tapes whose pages were written, in input order.
bool WriteReportIndex(const RunContext& run, const RunPlan& plan, const std::vector<TapeIndexEntry>& tapes,
                      std::string* error);

// The page alone: no ffmpeg for raw DV and DV AVI inputs but for the pictures.
// Exit codes as RunStamp.
int RunReport(const RunContext& run, const StampJob& job);
