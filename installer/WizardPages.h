// The wizard's pages without logic of their own: they only set the buttons.
#pragma once

#include "installer/framework/PropertySheet.h"

class CWelcomePage : public CPropertyPage {
public:
    CWelcomePage();

protected:
    const CPropertyPage* OnSetActive() override;
};

class CConfirmPage : public CPropertyPage {
public:
    CConfirmPage();
};

class CFinishSuccPage : public CPropertyPage {
public:
    CFinishSuccPage();

protected:
    const CPropertyPage* OnSetActive() override;
};

class CFinishFailPage : public CPropertyPage {
public:
    CFinishFailPage();

protected:
    const CPropertyPage* OnSetActive() override;
};
