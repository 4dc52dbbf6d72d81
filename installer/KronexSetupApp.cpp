/*
 * Checks for administrator rights, records what kind of Windows this is, and runs the wizard
 * modally inside InitInstance. The platform flags are set before the sheet exists, because
 * BuildTargetList filters the targets by m_bWow64. The application owns the target records until
 * FreeTargetList deletes them.
 */
#include "installer/KronexSetupApp.h"

#include <commctrl.h>

#include "installer/SetupPropertySheet.h"
#include "installer/resources/resource.h"

BOOL g_bLegacyWindows = FALSE;

BOOL IsUserAdmin(BOOL* isMember) {
    *isMember = FALSE;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                  0, 0, &administrators)) {
        return FALSE;
    }
    // A null token means the caller's own. The group must be enabled in it, so an administrator
    // running without elevation under UAC counts as no member.
    const BOOL checked = CheckTokenMembership(nullptr, administrators, isMember);
    FreeSid(administrators);
    return checked;
}

namespace {

BOOL RunsUnderWow64() {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    // Missing before Windows XP SP2; looked up at run time.
    const auto isWow64Process = reinterpret_cast<IsWow64ProcessFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "IsWow64Process")));
    BOOL wow64 = FALSE;
    if (isWow64Process && !isWow64Process(GetCurrentProcess(), &wow64)) wow64 = FALSE;
    return wow64;
}

}  // namespace

CKronexSetupApp::~CKronexSetupApp() { FreeTargetList(); }

BOOL CKronexSetupApp::InitInstance() {
    BOOL isMember = FALSE;
    if (!IsUserAdmin(&isMember) || !isMember) {
        DoMessageBox(LoadResourceString(IDS_NOT_ADMIN).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    // The 64-bit build runs only on 64-bit Windows, where it lists the 64-bit
    // hosts just as the 32-bit program does under WOW64.
    m_bWow64 = sizeof(void*) == 8 || RunsUnderWow64();
    const DWORD version = GetVersion();
    // Major version times 256 plus minor: Windows XP, 5.1, gives 0x0501 and counts as legacy,
    // while Vista, 6.0, gives 0x0600 and does not.
    g_bLegacyWindows = (LOBYTE(LOWORD(version)) * 256 + HIBYTE(LOWORD(version))) <= 0x0501;

    CSetupPropertySheet sheet(*this);
    sheet.DoModal();
    // The wizard's outcome is not turned into an exit status.
    return FALSE;
}

int CKronexSetupApp::ExitInstance() {
    FreeTargetList();
    return CWinApp::ExitInstance();
}

void CKronexSetupApp::BuildTargetList() {
    for (const InstallTarget& target : kInstallTargets) {
        if (target.only64BitWindows && !m_bWow64) continue;
        m_appList.Add(new CAppList(target.nID, target.bView64));
    }
}

// Pointers taken from the list are dead after this. Emptying it lets the destructor call this
// again after ExitInstance without deleting twice.
void CKronexSetupApp::FreeTargetList() {
    for (int i = 0; i < m_appList.GetSize(); ++i) delete m_appList[i];
    m_appList.SetSize(0);
}
