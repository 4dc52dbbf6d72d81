// A wizard over the system's property-sheet control. Each page carries `this`
// in the lParam of its PROPSHEETPAGE; the copy that comctl32 hands to
// WM_INITDIALOG gives it back, and the page keeps it in DWLP_USER. The
// sheet's notifications become virtual calls on the page.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <string>
#include <vector>

#include "installer/framework/Controls.h"

// Values from Windows Vista on that the toolchain's headers lack.
#ifndef PSWIZB_CANCEL
#define PSWIZB_CANCEL 0x00000010
#endif
#ifndef PSH_NOMARGIN
#define PSH_NOMARGIN 0x10000000
#endif

class CPropertySheet;

// Moves values between the controls and a page's members: towards the
// members when m_bSaveAndValidate is set, towards the controls otherwise.
struct CDataExchange {
    HWND m_hDlg;
    BOOL m_bSaveAndValidate;
};

void DDX_Text(CDataExchange* pDX, int nIDC, std::wstring& value);
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control);

class CPropertyPage {
public:
    explicit CPropertyPage(UINT nIDTemplate);
    virtual ~CPropertyPage() = default;
    CPropertyPage(const CPropertyPage&) = delete;
    CPropertyPage& operator=(const CPropertyPage&) = delete;

    // Runs DoDataExchange; towards the members when save is set.
    BOOL UpdateData(BOOL save = TRUE);

    CPropertySheet* GetParentSheet() const { return m_pSheet; }

    PROPSHEETPAGEW m_psp;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // The dialog exists: push the members into the controls. TRUE lets the
    // system set the focus.
    virtual BOOL OnInitDialog();
    // The page is becoming current. The answer is the page to show: this one
    // accepts, another page of the sheet is shown instead, null refuses and
    // the page that was current stays. The standard form accepts and pushes
    // the members into the controls on every visit but the first.
    virtual const CPropertyPage* OnSetActive();
    // The page stops being current: TRUE lets it go.
    virtual BOOL OnKillActive();
    // A control's notification; TRUE when handled.
    virtual BOOL OnCommand(int nID, int nCode);
    virtual void OnTimer(UINT_PTR nIDEvent);
    // A brush for the control's background, or null for the default colours.
    virtual HBRUSH OnCtlColor(HDC hdc, HWND control, UINT message);
    virtual void OnDestroy();

    HWND m_hWnd = nullptr;

private:
    friend class CPropertySheet;
    static INT_PTR CALLBACK PageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnNotify(const NMHDR* header);
    // The answer to PSN_SETACTIVE for the page OnSetActive chose.
    INT_PTR SetActiveResult(const CPropertyPage* shown);

    CPropertySheet* m_pSheet = nullptr;
    bool m_bFirstSetActive = true;
};

class CPropertySheet {
public:
    CPropertySheet(UINT nIDCaption, HWND parent, UINT iSelectPage);
    virtual ~CPropertySheet() = default;
    CPropertySheet(const CPropertySheet&) = delete;
    CPropertySheet& operator=(const CPropertySheet&) = delete;

    void AddPage(CPropertyPage* page);
    // Runs the sheet; returns when it has been closed.
    INT_PTR DoModal();

    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const { return m_pages[static_cast<size_t>(index)]; }
    int GetPageIndex(const CPropertyPage* page) const;
    BOOL SetActivePage(const CPropertyPage* page);
    // Posted, so that the buttons change after the message at hand is handled.
    void SetWizardButtons(DWORD flags) const;

    PROPSHEETHEADERW m_psh;

private:
    friend class CPropertyPage;
    std::wstring m_strCaption;
    std::vector<CPropertyPage*> m_pages;
    HWND m_hWnd = nullptr;
    // The page that last accepted activation, where a refusal stays.
    const CPropertyPage* m_pCurrentPage = nullptr;
};
