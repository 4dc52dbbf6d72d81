/*
 * Pairs GDI+ startup with shutdown; token_ carries the session between them, and zero makes
 * TearDown skip the shutdown.
 */
#include "tests/support/GdiplusEnvironment.h"

// mingw's GDI+ headers need IStream declared first.
#include <objidl.h>
#include <gdiplus.h>

void GdiplusEnvironment::SetUp() {
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
}

void GdiplusEnvironment::TearDown() {
    if (token_ != 0) Gdiplus::GdiplusShutdown(token_);
    token_ = 0;
}
