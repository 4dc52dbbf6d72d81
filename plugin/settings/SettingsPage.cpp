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

bool CSettingsPage::Create(HWND parent) {
    LPCDLGTEMPLATEA resource = PageTemplate(templateId_);
    return resource && CreateModeless(parent, resource);
}

BOOL CSettingsPage::OnInitDialog() {
    CSettingsState::CBuilding building(dialog_);
    dialog_.PlacePage(window_);
    OnInit();
    ready_ = true;
    return FALSE;  // the focus stays where the user left it
}

bool CSettingsPage::OnCommand(int id, int code) {
    OnControl(id, code);
    return true;
}

void CSettingsPage::OnDestroy() { ready_ = false; }
