#include "tests/installer/support/WizardRun.h"

#include <thread>

int RunWizard(CKronexSetupApp& app, const std::function<void(WizardDriver&)>& script) {
    std::thread driver([&] {
        WizardDriver wizard;
        if (wizard.WaitForSheet()) script(wizard);
        wizard.CloseSheet();
    });
    const int result = app.RunApplication();
    driver.join();
    return result;
}
