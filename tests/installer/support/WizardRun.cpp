/*
 * Blocks the calling thread in a modal wizard while a second thread waits for the sheet, plays the
 * script and closes it.
 */
#include "tests/installer/support/WizardRun.h"

#include <thread>

namespace {

int DriveWhile(const std::function<int()>& run, const std::function<void(WizardDriver&)>& script) {
    std::thread driver([&] {
        WizardDriver wizard;
        if (wizard.WaitForSheet()) script(wizard);
        wizard.CloseSheet();
    });
    const int result = run();
    // The thread uses script by reference, so it must end before this returns.
    driver.join();
    return result;
}

}  // namespace

int RunWizard(CKronexSetupApp& app, const std::function<void(WizardDriver&)>& script) {
    return DriveWhile([&] { return app.RunApplication(); }, script);
}

void RunSheet(CPropertySheet& sheet, const std::function<void(WizardDriver&)>& script) {
    DriveWhile([&] { return static_cast<int>(sheet.DoModal()); }, script);
}
