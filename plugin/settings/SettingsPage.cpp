/*
 * Runs a tab page as a modeless child dialog and turns its window messages into virtual calls on
 * the page object. Create passes the object as the creation parameter, and PageProc keeps it in
 * DWLP_USER from WM_INITDIALOG on. The link is cut from whichever side ends first: the destructor
 * clears the window's pointer, WM_NCDESTROY clears window_.
 */
#include "plugin/settings/SettingsPage.h"

#include "plugin/settings/SettingsState.h"
#include "plugin/shared/ModuleState.h"

namespace {

// A page template of the plug-in's resources, in memory for the life of the module.
LPCDLGTEMPLATEA PageTemplate(int id) {
    HMODULE module = ModuleHandle();
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));  // RT_DIALOG
    if (!resource) return nullptr;
    HGLOBAL loaded = LoadResource(module, resource);
    return loaded ? static_cast<LPCDLGTEMPLATEA>(LockResource(loaded)) : nullptr;
}

}  // namespace

CSettingsPage::~CSettingsPage() {
    if (!window_) return;
    // The controls' last notifications find no page: the derived part is gone.
    SetWindowLongPtrA(window_, DWLP_USER, 0);
    DestroyWindow(window_);
}

bool CSettingsPage::Create(HWND parent) {
    LPCDLGTEMPLATEA resource = PageTemplate(templateId_);
    if (!resource) return false;
    // WM_INITDIALOG is handled inside this call, so OnInit has already run when Create returns.
    return CreateDialogIndirectParamA(ModuleHandle(), resource, parent, PageProc, reinterpret_cast<LPARAM>(this)) !=
           nullptr;
}

INT_PTR CALLBACK CSettingsPage::PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* page = reinterpret_cast<CSettingsPage*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        page->window_ = window;
        // Covers placing and filling, and ends with this block, after ready_ is set.
        CSettingsState::CBuilding building(page->dialog_);
        page->dialog_.PlacePage(window);
        page->OnInit();
        // Set only after OnInit, so that notifications caused by filling the controls still find
        // Ready() false.
        page->ready_ = true;
        return FALSE;  // the focus stays where the user left it
    }
    auto* page = reinterpret_cast<CSettingsPage*>(GetWindowLongPtrA(window, DWLP_USER));
    if (!page) return FALSE;  // messages before WM_INITDIALOG
    switch (message) {
        case WM_COMMAND:
            page->OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_DRAWITEM:
            return page->OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
        case WM_SETCURSOR:
            if (!page->OnSetCursor(reinterpret_cast<HWND>(wParam))) return FALSE;
            SetWindowLongPtrA(window, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_DESTROY:
            // The controls still exist here; clearing the flag keeps their last notifications from
            // being taken for edits.
            page->ready_ = false;
            return FALSE;
        case WM_NCDESTROY:
            SetWindowLongPtrA(window, DWLP_USER, 0);
            page->window_ = nullptr;
            return FALSE;
        default:
            return FALSE;
    }
}
