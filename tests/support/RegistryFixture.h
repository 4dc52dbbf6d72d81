// Registry tests start from a clean settings key and remove what they wrote.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CleanSettingsKeyTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Raw access to the settings key, independent of the code under test.
void PutRawValue(const char* name, DWORD type, const void* data, DWORD size);
void PutDwordValue(const char* name, DWORD value);
void PutStringValue(const char* name, const char* text);
bool ValueExists(const char* name);
// The stored bytes and type of a value; empty when missing.
std::vector<BYTE> RawValue(const char* name, DWORD* type = nullptr);
DWORD DwordValue(const char* name);
std::string StringValue(const char* name);
int CountValues();
bool SettingsKeyExists();
