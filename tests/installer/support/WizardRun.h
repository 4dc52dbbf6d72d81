// Runs the installer's application, or a bare sheet, in the test program
// while a second thread drives its wizard.
#pragma once

#include <functional>

#include "installer/KronexSetupApp.h"
#include "installer/framework/PropertySheet.h"
#include "tools/wizarddriver/WizardDriver.h"

// Runs `app` on this thread; `script` drives it from a second thread and the
// sheet is closed after it. Returns what RunApplication returned.
int RunWizard(CKronexSetupApp& app, const std::function<void(WizardDriver&)>& script);

// The same for a sheet run on its own.
void RunSheet(CPropertySheet& sheet, const std::function<void(WizardDriver&)>& script);
