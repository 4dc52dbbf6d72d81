// Linked into every test program: an exception that nothing handles ends the
// program with a failing status. Wine's debugger, which would print a backtrace,
// leaves a program that has shown a window with status 0, so that ctest would
// count the crash as a pass.
#include <windows.h>

#include <cstdio>

namespace {

LONG WINAPI EndWithFailure(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    HMODULE module = nullptr;
    char name[MAX_PATH] = "?";
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<const char*>(record.ExceptionAddress), &module)) {
        GetModuleFileNameA(module, name, sizeof(name));
    }
    const auto offset = static_cast<const char*>(record.ExceptionAddress) - reinterpret_cast<const char*>(module);
    std::fprintf(stderr, "unhandled exception 0x%08lX in %s at offset 0x%llX\n", record.ExceptionCode, name,
                 static_cast<unsigned long long>(offset));
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

const LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = SetUnhandledExceptionFilter(EndWithFailure);

}  // namespace
