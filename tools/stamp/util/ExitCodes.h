// The tool's exit statuses, in one place: what a script that runs it tests.
#pragma once

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;  // a wrong command line
// Interrupted (Ctrl-C, SIGINT), as shells expect of a program stopped by SIGINT.
constexpr int kExitInterrupted = 130;
// The reader of standard output went away (`| head`): the run stops quietly
// with the status that shells give a program ended by SIGPIPE, as coreutils end.
constexpr int kExitReaderGone = 141;
