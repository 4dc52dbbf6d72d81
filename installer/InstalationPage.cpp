/*
 * Copies the chosen target's files out of the payload resource, one timer tick at a time.
 * OnSetActive builds the file list and starts the timer; OnTimer runs InstallStep, which does the
 * work for m_nStep and, while work remains, restarts the timer itself. For a target with 3 files,
 * step 0 loads the payload and creates the folder, steps 1 to 3 extract, and step 4 handles the
 * preview image and sets 5, which OnTimer takes as success. A step that returns FALSE leads to the
 * failure page.
 */
#include "installer/InstalationPage.h"

#include <cwchar>
#include <vector>

#include "installer/KronexSetupApp.h"
#include "installer/PayloadArchive.h"
#include "installer/SetupPropertySheet.h"
#include "installer/resources/resource.h"

namespace {

constexpr UINT kFirstStepDelay = 100;
constexpr UINT kStepDelay = 300;

// The string with its single "%s" replaced by the argument; the argument is
// inserted as it is, never read as a format.
std::wstring FormatWithArgument(const std::wstring& text, const wchar_t* argument) {
    // Only the first marker is replaced; a text without one comes back unchanged and the argument
    // is dropped.
    const size_t marker = text.find(L"%s");
    if (marker == std::wstring::npos) return text;
    return text.substr(0, marker) + argument + text.substr(marker + 2);
}

std::wstring EntryErrorNumber(int code) {
    wchar_t number[16];
    std::swprintf(number, 16, L"%d", code);
    return number;
}

}  // namespace

void ShowSetupError(UINT id, const wchar_t* argument) {
    const std::wstring text = LoadResourceString(id);
    const std::wstring message = argument ? FormatWithArgument(text, argument) : text;
    MessageBoxW(nullptr, message.c_str(), L"Setup", MB_ICONERROR | MB_OK);
}

CInstalationPage::CInstalationPage() : CPropertyPage(IDD_INSTALATION) {}

CInstalationPage::~CInstalationPage() { FreeArchive(); }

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
    auto* sheet = static_cast<CSetupPropertySheet*>(GetParentSheet());
    if (!PrepareFileList()) return &sheet->m_finishFailPage;
    sheet->SetWizardButtons(0);
    // Coming back to the page starts over; the first tick reads this value, so it is set before
    // the timer starts.
    m_nStep = 0;
    // Every button is off: without the timer the wizard would stand still.
    if (!StartTimer(kFirstStepDelay)) return &sheet->m_finishFailPage;
    return CPropertyPage::OnSetActive();
}

BOOL CInstalationPage::OnKillActive() {
    FreeArchive();
    return CPropertyPage::OnKillActive();
}

void CInstalationPage::OnDestroy() { FreeArchive(); }

void CInstalationPage::OnTimer(UINT_PTR nIDEvent) {
    // Makes each tick one-shot: an error box in InstallStep runs its own message loop, and a timer
    // still running would deliver another tick into the unfinished step.
    KillTimer(m_hWnd, nIDEvent);
    if (nIDEvent != m_nTimerId) return;
    auto* sheet = static_cast<CSetupPropertySheet*>(GetParentSheet());
    if (!InstallStep()) {
        sheet->SetActivePage(&sheet->m_finishFailPage);
    } else if (m_nStep == m_entries.GetSize() + 2) {
        sheet->SetActivePage(&sheet->m_finishSuccPage);
    }
}

BOOL CInstalationPage::PrepareFileList() {
    auto* sheet = static_cast<CSetupPropertySheet*>(GetParentSheet());
    const int selected = sheet->m_selTargetPage.GetSelectedTarget();
    const auto& targets = GetSetupApp()->m_appList;
    // InstallStep later indexes the target list with this number without checking it again, so a
    // missing selection has to end here.
    if (selected < 0 || selected >= targets.GetSize()) return FALSE;
    m_nTarget = selected;
    const CAppList* target = targets[selected];
    m_strDestFolder = target->m_strFolder;
    m_strPreviewPath = target->m_strPreviewFolder;
    const bool russian = sheet->m_languagePage.IsRussianChecked();
    // The two lists run in parallel, entry i belonging to name i; without clearing them, a second
    // activation would list every file twice.
    m_entries.RemoveAll();
    m_names.RemoveAll();
    for (const InstallFile& file : TargetFiles(target->m_nID, russian)) {
        m_entries.Add(file.entry);
        m_names.Add(file.name);
    }
    if (IsElementsTarget(target->m_nID)) m_strPreviewPath += kPreviewFileName;
    return TRUE;
}

BOOL CInstalationPage::InstallStep() {
    const int count = m_entries.GetSize();
    if (m_nStep == 0) {
        m_progress.SetRange(0, count + 1);
        m_progress.SetPos(0);
        ShowDescription(LoadResourceString(IDS_PLEASE_WAIT));
        // The payload comes first, so a missing resource does not leave an empty folder behind.
        if (!LoadPayload() || !CreateTargetFolder()) return FALSE;
        m_nStep = 1;
        return StartTimer(kStepDelay);
    }
    if (m_nStep <= count) {
        const int index = m_nStep - 1;
        const std::wstring path = m_strDestFolder + L"\\" + m_names[index];
        m_progress.SetPos(m_nStep);
        ShowDescription(path);
        // A failure shows two boxes: ExtractEntry reports the result code, then 10 marks a listed
        // file, as 11 marks the preview image below.
        if (!ExtractEntry(path, m_entries[index])) {
            ShowSetupError(IDS_ERROR_NUMBER, L"10");
            return FALSE;
        }
        ++m_nStep;
        return StartTimer(kStepDelay);
    }
    if (m_nStep == count + 1) {
        if (IsElementsTarget(GetSetupApp()->m_appList[m_nTarget]->m_nID)) {
            m_progress.SetPos(count + 1);
            ShowDescription(m_strPreviewPath);
            if (!ExtractEntry(m_strPreviewPath, kPreviewEntry)) {
                ShowSetupError(IDS_ERROR_NUMBER, L"11");
                return FALSE;
            }
        }
        // No timer is started here; the step number alone ends the sequence once OnTimer compares
        // it.
        m_nStep = count + 2;
    }
    return TRUE;
}

BOOL CInstalationPage::LoadPayload() {
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(IDR_PAYLOAD), L"DATA");
    if (!resource) {
        ShowSetupError(IDS_ERROR_NUMBER, L"20");
        return FALSE;
    }
    HGLOBAL loaded = LoadResource(module, resource);
    if (!loaded) {
        ShowSetupError(IDS_ERROR_NUMBER, L"21");
        return FALSE;
    }
    FreeArchive();
    m_cbArchive = SizeofResource(module, resource);
    // GPTR memory is fixed, so the handle is the pointer itself and FreeArchive can hand it to
    // GlobalFree.
    m_pArchive = static_cast<BYTE*>(GlobalAlloc(GPTR, m_cbArchive ? m_cbArchive : 1));
    if (!m_pArchive) {
        m_cbArchive = 0;
        ShowSetupError(IDS_MEMORY_ERROR);
        return FALSE;
    }
    const void* bytes = LockResource(loaded);
    if (!bytes) {
        ShowSetupError(IDS_ERROR_NUMBER, L"22");
        return FALSE;
    }
    CopyMemory(m_pArchive, bytes, m_cbArchive);
    return TRUE;
}

BOOL CInstalationPage::CreateTargetFolder() {
    // Extends the folder in place, "C:\Plug-Ins\" becoming "C:\Plug-Ins\Kronex", so this may run
    // only once per PrepareFileList; a second call would append the name again.
    m_strDestFolder += kInstallFolderName;
    if (CreateDirectoryW(m_strDestFolder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return TRUE;
    ShowSetupError(IDS_CREATE_FOLDER_ERROR, m_strDestFolder.c_str());
    return FALSE;
}

BOOL CInstalationPage::ExtractEntry(const std::wstring& path, DWORD entry) {
    const ExtractResult result = ExtractPayloadEntry(m_pArchive, m_cbArchive, path, entry);
    if (result == kExtractOk) return TRUE;
    ShowSetupError(IDS_ERROR_NUMBER, EntryErrorNumber(result).c_str());
    return FALSE;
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

// Runs when the page is left, destroyed or destructed; resetting the pointer makes repeated calls
// harmless.
void CInstalationPage::FreeArchive() {
    if (m_pArchive) GlobalFree(m_pArchive);
    m_pArchive = nullptr;
    m_cbArchive = 0;
}
