#include <windows.h>

#include <string>

#include "KorvaneGUI/filelists/FileListForm.h"
#include "KorvaneGUI/filelists/SelectedBlocksFileListForm.h"
#include "KorvaneGUI/filelists/search/FileSearchTabForm.h"
#include "KorvaneGUI/res/search/SearchIds.h"
#include "KorvaneGUI/shell/dialogs/ProgressDlg.h"
#include "tests/KorvaneGUI/shell/CleanSettings.h"
#include "tests/support/Test.h"

namespace {

struct SHiddenParent : CWindow {
    SHiddenParent() { Create({L"Parent"}, {.parent = HWND_MESSAGE, .style = 0}); }
};

// The pages lie inside one another, so a control is looked for among all that the form holds.
HWND FindDescendant(HWND form, int id) {
    for (HWND child = ::GetWindow(form, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == id)
            return child;
        if (const HWND found = FindDescendant(child, id))
            return found;
    }
    return nullptr;
}

HWND FindControl(HWND form, int id) {
    const HWND found = FindDescendant(form, id);
    REQUIRE(found);
    return found;
}

void Click(HWND control) {
    ::SendMessageW(::GetParent(control), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(control), BN_CLICKED),
                   reinterpret_cast<LPARAM>(control));
}

std::wstring TextOf(HWND control) {
    std::wstring text(::GetWindowTextLengthW(control), L'\0');
    ::GetWindowTextW(control, text.data(), static_cast<int>(text.size() + 1));
    return text;
}

}  // namespace

TEST_CASE("without a navigator the lists and the search pages come up and start nothing") {
    const CCleanSettings settings;
    const SHiddenParent parent;
    CProgressDlg progressDlg;
    CFileListForm fragmentedFiles;
    CSelectedBlocksFileListForm blockFiles;
    CFileSearchTabForm search;
    fragmentedFiles.Create(parent.Handle());
    blockFiles.Create(parent.Handle());
    search.Create(parent.Handle());
    fragmentedFiles.Initialize(nullptr, progressDlg);
    blockFiles.Initialize(nullptr, progressDlg);
    search.Initialize(nullptr, nullptr, progressDlg);

    const HWND largerThan = FindControl(search.Handle(), IDC_LARGER_THAN_ON);
    ::SendMessageW(largerThan, BM_SETCHECK, BST_CHECKED, 0);
    Click(largerThan);
    Click(FindControl(search.Handle(), IDC_START_SEARCH));
    CHECK(TextOf(FindControl(search.Handle(), IDC_SEARCH_SUMMARY)) == L"Files greater than 10MB");
    CHECK(!search.ShowsResults());
    Click(FindControl(search.Handle(), IDC_NEW_SEARCH));
}
