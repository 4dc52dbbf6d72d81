// The host keys that the installer reads, written and removed by tests in
// either registry view.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

enum class RegistryView { k32, k64 };

// Sets "Plug-InsDir" under HKLM\keyPath in the view (creating the key).
void PutPluginsDir(const wchar_t* keyPath, RegistryView view, const std::wstring& value);
// Sets "Plug-InsDir" to raw bytes of the given type.
void PutPluginsDirBytes(const wchar_t* keyPath, RegistryView view, DWORD type, const std::vector<BYTE>& bytes);
// Creates the key without the value.
void CreateHostKey(const wchar_t* keyPath, RegistryView view);

constexpr wchar_t kPremiereKey[] = L"Software\\Adobe\\Premiere\\CurrentVersion";
constexpr wchar_t kPremiereProKey[] = L"Software\\Adobe\\Premiere Pro\\CurrentVersion";
constexpr wchar_t kElementsKey[] = L"Software\\Adobe\\Premiere Elements\\CurrentVersion";

// Starts and ends with no Adobe host registered in either view.
class CleanHostKeysTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
