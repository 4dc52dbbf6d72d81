// Drives the installer's wizard as a user would, from another thread or
// another process: wizard buttons through PSM_PRESSBUTTON, clicks on radio
// buttons, combo selections and answers to message boxes, reading back
// pages, buttons and texts.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/wizarddriver/DialogFinder.h"

// What the wizard buttons show, in PSWIZB_ terms: 1 Back, 2 Next, 4 Finish,
// 8 Finish shown but disabled, 16 Cancel enabled.
constexpr int kBack = 1;
constexpr int kNext = 2;
constexpr int kFinish = 4;
constexpr int kDisabledFinish = 8;
constexpr int kCancel = 16;

class WizardDriver {
public:
    // Drives the windows of the given process (this one by default).
    explicit WizardDriver(DWORD processId = GetCurrentProcessId()) : process_(processId) {}

    // Multiplies every wait, for a wizard that runs under CPU emulation.
    void SetPatience(DWORD factor) { patience_ = factor; }

    // Waits for the sheet to appear; false when it did not.
    bool WaitForSheet();
    HWND Sheet() const { return sheet_; }
    // Index of the current page, -1 when the sheet has gone.
    int CurrentPage() const;
    bool WaitForPage(int index, DWORD timeoutMs = 10000);
    HWND Page() const;
    HWND Control(int id) const { return GetDlgItem(Page(), id); }

    void Press(int psbtn);
    // The button state once it has settled to `expected` (or what it is after the wait).
    int WaitForButtons(int expected);
    int Buttons() const;

    void Click(int id);
    void SelectLine(int comboId, int index);
    bool IsChecked(int id) const;
    std::wstring Text(int id) const;
    std::vector<std::wstring> ComboLines(int id) const;

    // Answers the next message box shown by the process; empty when none came.
    AnsweredBox AnswerMessageBox(DWORD timeoutMs = 10000);
    // Saves the sheet as <name>.bmp when KRONEX_SHOT_DIR names a folder.
    void Shot(const char* name) const;

    // Presses Cancel and answers boxes until the sheet has closed.
    void CloseSheet();

private:
    // A message box of the process (not the sheet) that is on screen now, or null.
    HWND FindMessageBox() const;

    bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) const;

    DWORD process_;
    DWORD patience_ = 1;
    HWND sheet_ = nullptr;
};
