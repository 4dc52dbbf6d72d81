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

// The target list's display texts on 64-bit Windows, in list order.
constexpr const wchar_t* kTargetNames[] = {
    L"Adobe Premiere Pro 1.0",
    L"Adobe Premiere Pro 1.5, 2.0, CS3",
    L"Adobe Premiere Pro CS5, CS5.5 (64 bit)",
    L"Adobe Premiere Pro CS6 (64 bit)",
    L"Adobe Premiere Elements 2.0, 3.0, 4.0 or 7.0",
    L"Adobe Premiere Elements 9.0",
    L"Adobe Premiere Elements 10.0, 11.0 (32 bit)",
    L"Adobe Premiere Elements 10.0, 11.0 (64 bit)",
};

// Starts and ends with no Adobe host registered in either view.
class CleanHostKeysTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
