// The licence agreement in the chosen language; Next only once the user agrees.
#pragma once

#include <string>

#include "installer/framework/PropertySheet.h"

class CLicensePage : public CPropertyPage {
public:
    CLicensePage();
    ~CLicensePage() override;

    void LoadLicenseText();
    void UpdateAgreeButtons();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    const CPropertyPage* OnSetActive() override;
    BOOL OnCommand(int nID, int nCode) override;
    HBRUSH OnCtlColor(HDC hdc, HWND control, UINT message) override;

private:
    CEdit m_license;
    std::wstring m_strLicense;
    CButton m_disagree;
    CButton m_agree;
    // Null until OnInitDialog creates it; the licence control goes on using the handle, so it is
    // deleted only in the destructor.
    HFONT m_font = nullptr;
    // Lives as long as the page, because OnCtlColor hands it out repeatedly.
    HBRUSH m_whiteBrush;
};
