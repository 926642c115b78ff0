#include "KorvaneGUI/shell/dialogs/UpgradedFileDialog.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "KorvaneGUI/shell/controls/ControlTexts.h"
#include "WinKit/Text.h"

namespace {

// Several names are each in quotes, which no file name can hold.
std::vector<std::wstring> SplitNames(const std::wstring& text) {
    std::vector<std::wstring> names = Split(text, L'"', EEmptyPieces::Skip);
    std::erase_if(names, [](const std::wstring& name) { return name.find_first_not_of(L' ') == name.npos; });
    return names;
}

std::wstring ResolveName(const std::wstring& folder, std::wstring name) {
    std::ranges::replace(name, L'/', L'\\');
    if (name.starts_with(L"\\\\") || name.find(L':') == 1)
        return name;
    if (name.starts_with(L'\\'))
        return std::filesystem::path(folder).root_name().native() + name;
    return folder.ends_with(L'\\') ? folder + name : folder + L'\\' + name;
}

std::wstring FolderOf(const std::wstring& path) {
    return std::filesystem::path(path).parent_path();
}

}  // namespace

std::vector<std::wstring> ResolveChosenFiles(const std::wstring& folder, const std::wstring& names) {
    std::vector<std::wstring> paths;
    for (const std::wstring& name : SplitNames(names))
        paths.push_back(ResolveName(folder, name));
    return paths;
}

CUpgradedFileDialog::CUpgradedFileDialog(std::wstring title, const std::wstring& fileTypes, FolderFilter filter)
    : title_(std::move(title)), fileTypes_(ReplaceNewlinesWithNul(fileTypes + L'\n')), filter_(std::move(filter)) {}

int CUpgradedFileDialog::DoModal(HWND owner) {
    fileBuffer_.assign(MAX_PATH, L'\0');
    request_ = {.lStructSize = sizeof request_,
                .hwndOwner = owner,
                .hInstance = ProgramInstance(),
                .lpstrFilter = fileTypes_.c_str(),
                .lpstrFile = fileBuffer_.data(),
                .nMaxFile = MAX_PATH,
                .lpstrTitle = title_.c_str(),
                .Flags = OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK |
                         OFN_HIDEREADONLY,
                .lCustData = reinterpret_cast<LPARAM>(this),
                .lpfnHook = Hook};
    return ::GetOpenFileNameW(&request_) ? IDOK : IDCANCEL;
}

// The hook's window is an invisible child of the dialog that receives its notifications.
UINT_PTR CALLBACK CUpgradedFileDialog::Hook(HWND window, UINT id, WPARAM /*wParam*/, LPARAM lParam) {
    if (id == WM_INITDIALOG) {
        auto* const dialog =
            reinterpret_cast<CUpgradedFileDialog*>(reinterpret_cast<OPENFILENAMEW*>(lParam)->lCustData);
        Guarded([&] { dialog->Subclass(window); });
    }
    return 0;
}

MessageResult CUpgradedFileDialog::OnNotify(NMHDR& header) {
    if (header.code == CDN_SELCHANGE)
        UpdateOkButton();
    const bool staysOpen = header.code == CDN_FILEOK && !OnFileOk();
    const LRESULT result = staysOpen || header.code == CDN_INCLUDEITEM;
    ::SetWindowLongPtrW(handle_, DWLP_MSGRESULT, result);
    return result;
}

void CUpgradedFileDialog::UpdateOkButton() {
    EnsureFileBuffer();
    Parent().Item(IDOK).Enable(Approves(filter_, AskDialog(CDM_GETFOLDERPATH)));
}

bool CUpgradedFileDialog::OnFileOk() {
    EnsureFileBuffer();
    auto paths = ResolveChosenFiles(AskDialog(CDM_GETFOLDERPATH), AskDialog(CDM_GETSPEC));
    if (!std::ranges::all_of(paths, [this](const std::wstring& path) { return Approves(filter_, FolderOf(path)); }))
        return false;
    selectedPaths_ = std::move(paths);
    return true;
}

// The dialog fails when the selection doesn't fit its buffer, although nobody reads it there.
void CUpgradedFileDialog::EnsureFileBuffer() {
    constexpr size_t kSpare = 16;
    const size_t needed = AskDialog(CDM_GETFOLDERPATH).size() + AskDialog(CDM_GETSPEC).size() + kSpare;
    if (needed <= fileBuffer_.size())
        return;
    fileBuffer_.resize(needed);
    request_.lpstrFile = fileBuffer_.data();
    request_.nMaxFile = fileBuffer_.size();
}

std::wstring CUpgradedFileDialog::AskDialog(UINT message) const {
    std::wstring text(MAX_PATH, L'\0');
    if (const LRESULT needed = Parent().Send(message, text.size(), text.data()); needed >= MAX_PATH) {
        text.resize(needed + 1);
        Parent().Send(message, text.size(), text.data());
    }
    return text.c_str();
}
