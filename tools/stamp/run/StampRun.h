// Stamping a clip: the input checked, the plug-in set up as in a new filter
// instance, every decoded frame through xFilter, the output put in place only
// when complete.
#pragma once

struct RunContext;
struct RunPlan;

// Exit codes: 0 done, 1 the run failed (the message is on the error stream),
// 130 interrupted.
int RunStamp(const RunContext& run, const RunPlan& plan);
