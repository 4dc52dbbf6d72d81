// The wizard's pages without logic of their own: they only set the buttons.
#pragma once

#include "installer/framework/PropertySheet.h"

class CWelcomePage : public CPropertyPage {
public:
    CWelcomePage();

protected:
    BOOL OnSetActive() override;
};

class CConfirmPage : public CPropertyPage {
public:
    CConfirmPage();
};

class CFinishSuccPage : public CPropertyPage {
public:
    CFinishSuccPage();

protected:
    BOOL OnSetActive() override;
};

class CFinishFailPage : public CPropertyPage {
public:
    CFinishFailPage();

protected:
    BOOL OnSetActive() override;
};
