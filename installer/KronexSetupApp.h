// The installer's application object: the privilege check, the platform
// probes, the wizard, and the target list its pages share.
#pragma once

#include <windows.h>

#include "installer/InstallTargets.h"
#include "installer/framework/Collections.h"
#include "installer/framework/WinApp.h"

// Windows XP and older (version 5.1 or lower).
extern BOOL g_bLegacyWindows;

// Whether the membership check could be made; isMember tells whether the
// caller belongs to the built-in Administrators group.
BOOL IsUserAdmin(BOOL* isMember);

class CKronexSetupApp : public CWinApp {
public:
    CKronexSetupApp() = default;
    ~CKronexSetupApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Fills m_appList with the targets, the 64-bit hosts only on 64-bit Windows.
    void BuildTargetList();
    void FreeTargetList();

    CTypedPtrArray<CPtrArray, CAppList*> m_appList;
    BOOL m_bWow64 = FALSE;
};
