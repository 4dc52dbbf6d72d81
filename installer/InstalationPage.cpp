#include "installer/InstalationPage.h"

#include "installer/framework/WinApp.h"
#include "installer/resources/resource.h"

namespace {

constexpr UINT kFirstStepDelay = 100;
constexpr UINT kStepDelay = 300;

}  // namespace

CInstalationPage::CInstalationPage(const CSetupWizard& wizard) : CPropertyPage(IDD_INSTALATION), m_wizard(wizard) {}

void CInstalationPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Text(pDX, IDC_DESCRIPTION, m_strDescription);
}

BOOL CInstalationPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_progress.SetRange(0, 1);
    m_progress.SetPos(0);
    ShowDescription(L"");
    return TRUE;
}

const CPropertyPage* CInstalationPage::OnSetActive() {
    if (!PrepareFileList()) return m_wizard.GetFinishPage(false);
    GetParentSheet()->SetWizardButtons(0);
    m_nStep = 0;
    // Every button is off: without the timer the wizard would stand still.
    if (!StartTimer(kFirstStepDelay)) return m_wizard.GetFinishPage(false);
    return CPropertyPage::OnSetActive();
}

BOOL CInstalationPage::OnKillActive() {
    m_archive.Free();
    return CPropertyPage::OnKillActive();
}

void CInstalationPage::OnDestroy() { m_archive.Free(); }

void CInstalationPage::OnTimer(UINT_PTR nIDEvent) {
    KillTimer(m_hWnd, nIDEvent);
    if (nIDEvent != m_nTimerId) return;
    const StepResult result = InstallStep();
    if (result == kStepNext && StartTimer(kStepDelay)) return;
    GetParentSheet()->SetActivePage(m_wizard.GetFinishPage(result == kStepDone));
}

BOOL CInstalationPage::PrepareFileList() {
    const CAppList* target = m_wizard.GetChosenTarget();
    const InstallTarget* row = target ? FindInstallTarget(target->m_nID) : nullptr;
    if (!row) return FALSE;
    m_strDestFolder = target->m_strFolder;
    m_strPreviewPath = row->previewImage ? target->m_strPreviewFolder + kPreviewFileName : std::wstring();
    m_entries.RemoveAll();
    m_names.RemoveAll();
    for (const InstallFile& file : row->Files(m_wizard.IsRussianChosen())) {
        m_entries.Add(file.entry);
        m_names.Add(file.name);
    }
    return TRUE;
}

CInstalationPage::StepResult CInstalationPage::InstallStep() {
    const int count = m_entries.GetSize();
    if (m_nStep == 0) {
        m_progress.SetRange(0, count + 1);
        m_progress.SetPos(0);
        ShowDescription(LoadResourceString(IDS_PLEASE_WAIT));
        if (!LoadPayload() || !CreateTargetFolder()) return kStepFailed;
    } else if (m_nStep <= count) {
        const int index = m_nStep - 1;
        const std::wstring path = m_strDestFolder + L"\\" + m_names[index];
        m_progress.SetPos(m_nStep);
        ShowDescription(path);
        if (!ExtractEntry(path, m_entries[index])) {
            ReportSetupError(kFileFailed);
            return kStepFailed;
        }
    } else if (m_nStep == count + 1) {
        if (!m_strPreviewPath.empty()) {
            m_progress.SetPos(m_nStep);
            ShowDescription(m_strPreviewPath);
            if (!ExtractEntry(m_strPreviewPath, kPreviewEntry)) {
                ReportSetupError(kPreviewFailed);
                return kStepFailed;
            }
        }
    } else {
        return kStepDone;
    }
    ++m_nStep;
    return m_nStep == count + 2 ? kStepDone : kStepNext;
}

BOOL CInstalationPage::LoadPayload() {
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(IDR_PAYLOAD), L"DATA");
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    SetupError error = kSetupOk;
    const void* bytes = nullptr;
    if (!resource) {
        error = kPayloadNotFound;
    } else if (!loaded) {
        error = kPayloadNotLoaded;
    } else if (!m_archive.Allocate(SizeofResource(module, resource))) {
        error = kOutOfMemory;
    } else if (!(bytes = LockResource(loaded))) {
        // The block stays until the page is left.
        error = kPayloadNotLocked;
    }
    if (error != kSetupOk) {
        ReportSetupError(error);
        return FALSE;
    }
    CopyMemory(m_archive.Bytes(), bytes, m_archive.Size());
    return TRUE;
}

BOOL CInstalationPage::CreateTargetFolder() {
    m_strDestFolder += kInstallFolderName;
    if (CreateDirectoryW(m_strDestFolder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return TRUE;
    ReportSetupError(kCreateFolderFailed, m_strDestFolder);
    return FALSE;
}

BOOL CInstalationPage::ExtractEntry(const std::wstring& path, DWORD entry) {
    const SetupError error = ExtractPayloadEntry(m_archive.Bytes(), m_archive.Size(), path, entry);
    ReportSetupError(error);
    return error == kSetupOk;
}

BOOL CInstalationPage::StartTimer(UINT milliseconds) {
    const UINT_PTR id = SetTimer(m_hWnd, m_nTimerId, milliseconds, nullptr);
    if (!id) return FALSE;
    m_nTimerId = id;
    return TRUE;
}

void CInstalationPage::ShowDescription(const std::wstring& text) {
    m_strDescription = text;
    UpdateData(FALSE);
}
