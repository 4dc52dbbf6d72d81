// Starts GDI+ once for a test program that links the plug-in's code directly (the
// plug-in module starts it at load). Register it with
// testing::AddGlobalTestEnvironment(new GdiplusEnvironment).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

class GdiplusEnvironment : public testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    ULONG_PTR token_ = 0;
};
