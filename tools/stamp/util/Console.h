// Messages on the tool's standard streams: UTF-8 bytes into files and pipes,
// UTF-16 into a console so that names outside the code page still show.
#pragma once

#include <string>

// Where the messages of a job go while jobs run side by side: held back and
// written whole by one writer, so that no two jobs' lines mix.
class CErrSink {
public:
    virtual ~CErrSink() = default;
    virtual void Write(const std::string& utf8) = 0;
    // The job's progress line as it now reads; empty when it has none.
    virtual void Progress(const std::string& line) = 0;
};

// This thread's error stream from here on: the sink, or the stream itself when
// null.
void RouteErr(CErrSink* sink);
CErrSink* ErrRoute();

void WriteOut(const std::string& utf8);
void WriteErr(const std::string& utf8);
// "kronex-stamp: <message>" and a line break on the error stream.
void ReportError(const std::string& utf8);
// "kronex-stamp: warning: <message>": something the run worked around.
void ReportWarning(const std::string& utf8);
// True when a failed write's code says that the reading end of the pipe has gone.
bool ReaderGone(unsigned long code);
// True when the error stream is a terminal that a progress line may overwrite.
bool ErrIsTerminal();
