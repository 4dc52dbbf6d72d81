/*
 * Sends messages to the standard streams, choosing the form by what the handle turns out to be.
 * Error messages, reports and warnings go through WriteErr, which prefers the calling thread's
 * sink; WriteOut ignores the sink.
 */
#include "tools/stamp/util/Console.h"

#include <windows.h>

#include "tools/stamp/util/TextConvert.h"

namespace {

// One per thread, so routing one job's messages leaves other threads alone; a new thread starts
// unrouted.
thread_local CErrSink* errRoute = nullptr;

void WriteTo(DWORD which, const std::string& utf8) {
    HANDLE stream = GetStdHandle(which);
    if (!stream || stream == INVALID_HANDLE_VALUE || utf8.empty()) return;
    DWORD mode = 0;
    DWORD written = 0;
    // GetConsoleMode succeeds only on a console handle, which makes it the test between console
    // and file or pipe.
    if (GetConsoleMode(stream, &mode)) {
        const std::wstring wide = WideFromUtf8(utf8);
        WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    // WriteFile may take fewer bytes than offered, so the rest is offered again from where it
    // stopped.
    size_t done = 0;
    while (done < utf8.size()) {
        if (!WriteFile(stream, utf8.data() + done, static_cast<DWORD>(utf8.size() - done), &written, nullptr) ||
            written == 0) {
            return;  // a closed stream drops the message; there is nowhere else to say so
        }
        done += written;
    }
}

}  // namespace

void WriteOut(const std::string& utf8) { WriteTo(STD_OUTPUT_HANDLE, utf8); }
void RouteErr(CErrSink* sink) { errRoute = sink; }
CErrSink* ErrRoute() { return errRoute; }

void WriteErr(const std::string& utf8) {
    if (errRoute) {
        errRoute->Write(utf8);
    } else {
        WriteTo(STD_ERROR_HANDLE, utf8);
    }
}
void ReportError(const std::string& utf8) { WriteErr("kronex-stamp: " + utf8 + "\n"); }
void ReportWarning(const std::string& utf8) { ReportError("warning: " + utf8); }

bool ReaderGone(unsigned long code) {
    return code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA || code == ERROR_PIPE_NOT_CONNECTED;
}

bool ErrIsTerminal() {
    HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return stream && stream != INVALID_HANDLE_VALUE && GetConsoleMode(stream, &mode);
}
