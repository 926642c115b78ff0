#include "KorvaneGUI/shell/dialogs/UpgradedFolderDialog.h"

#include <shlobj.h>

#include <utility>

#include "WinKit/ComPtr.h"
#include "WinKit/Handle.h"

namespace {

std::wstring rememberedFolder;

void FreeIdList(ITEMIDLIST* list) {
    ::CoTaskMemFree(list);
}
using IdList = UniqueHandle<ITEMIDLIST*, FreeIdList>;

// Empty unless the item is a shortcut.
IdList GetLinkTarget(const ITEMIDLIST* item) {
    CComPtr<IShellFolder> parent;
    CComPtr<IShellLinkW> link;
    const ITEMIDLIST* child = nullptr;
    IdList target;
    if (SUCCEEDED(::SHBindToParent(item, IID_IShellFolder, parent.PutVoid(), &child)) &&
        SUCCEEDED(parent->GetUIObjectOf(nullptr, 1, &child, IID_IShellLinkW, nullptr, link.PutVoid())))
        link->GetIDList(target.Put());
    return target;
}

// Empty for an item outside the file system.
std::wstring GetFolderPathFromIdList(const ITEMIDLIST* item) {
    const IdList target = GetLinkTarget(item);
    wchar_t path[MAX_PATH] = {};
    ::SHGetPathFromIDListW(target ? target.Get() : item, path);
    return path;
}

}  // namespace

CUpgradedFolderDialog::CUpgradedFolderDialog(std::wstring title, FolderFilter filter)
    : title_(std::move(title)), filter_(std::move(filter)) {}

int CUpgradedFolderDialog::DoModal(HWND owner) {
    IdList drives;
    ::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, drives.Put());
    BROWSEINFOW request{.hwndOwner = owner,
                        .pidlRoot = drives.Get(),
                        .lpszTitle = title_.c_str(),
                        .ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON,
                        .lpfn = Callback,
                        .lParam = reinterpret_cast<LPARAM>(this)};
    const IdList chosen{::SHBrowseForFolderW(&request)};
    folderPath_ = chosen ? GetFolderPathFromIdList(chosen.Get()) : std::wstring();
    return folderPath_.empty() ? IDCANCEL : IDOK;
}

int CALLBACK CUpgradedFolderDialog::Callback(HWND window, UINT id, LPARAM lParam, LPARAM object) noexcept {
    const CWindowRef browser = window;
    if (id == BFFM_INITIALIZED) {
        // A copy, since selecting changes what is remembered.
        const std::wstring start = rememberedFolder;
        browser.Send(BFFM_SETSELECTIONW, TRUE, start.c_str());
    } else if (id == BFFM_SELCHANGED) {
        reinterpret_cast<const CUpgradedFolderDialog*>(object)->OnFolderSelChanged(
            browser, GetFolderPathFromIdList(reinterpret_cast<const ITEMIDLIST*>(lParam)));
    }
    return id == BFFM_VALIDATEFAILEDW;
}

void CUpgradedFolderDialog::OnFolderSelChanged(CWindowRef browser, const std::wstring& path) const {
    const bool approved = !path.empty() && Approves(filter_, path);
    if (approved)
        rememberedFolder = path;
    // Posted, since a browser may pass its own verdict on the item after this call.
    browser.Post(BFFM_ENABLEOK, 0, approved);
}
