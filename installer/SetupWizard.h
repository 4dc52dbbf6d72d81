// What the wizard's pages may ask of the sheet that holds them: the choices
// made on other pages and the page that ends the installation. A page sees
// this and its own controls, never another page.
#pragma once

#include "installer/InstallTargets.h"

class CPropertyPage;

class CSetupWizard {
public:
    // The language page's choice.
    virtual bool IsRussianChosen() const = 0;
    // The target page's choice; null while no line is selected.
    virtual const CAppList* GetChosenTarget() const = 0;
    // The closing page for an installation that succeeded or failed.
    virtual const CPropertyPage* GetFinishPage(bool succeeded) const = 0;

protected:
    ~CSetupWizard() = default;
};
