#include "plugin/render/GdiplusSession.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace {

ULONG_PTR gdiplusToken = 0;
ULONG_PTR gdiplusHookToken = 0;
Gdiplus::GdiplusStartupOutput gdiplusHooks = {};

}  // namespace

bool StartGdiplus() {
    if (gdiplusToken != 0) return true;
    // Started on first use rather than at load, where GDI+ must not start, and
    // without its background thread, whose end a shutdown would wait for. The
    // notification hook takes over that thread's duties on the caller's thread.
    Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback
    input.SuppressBackgroundThread = TRUE;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, &gdiplusHooks) != Gdiplus::Ok) return false;
    if (gdiplusHooks.NotificationHook(&gdiplusHookToken) != Gdiplus::Ok) {
        Gdiplus::GdiplusShutdown(token);
        return false;
    }
    gdiplusToken = token;
    return true;
}

void StopGdiplus() {
    if (gdiplusToken == 0) return;
    gdiplusHooks.NotificationUnhook(gdiplusHookToken);
    Gdiplus::GdiplusShutdown(gdiplusToken);
    gdiplusToken = 0;
    gdiplusHookToken = 0;
}
