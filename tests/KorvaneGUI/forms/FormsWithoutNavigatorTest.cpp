#include <windows.h>

#include <memory>

#include "KorvaneGUI/res/forms/FormIds.h"
#include "KorvaneGUI/shell/drive/TabViewForm.h"
#include "KorvaneGUI/shell/drive/list/DriveListForm.h"
#include "KorvaneGUI/shell/drive/page/DriveOperationsForm.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/status/OperationStatus.h"
#include "tests/KorvaneGUI/shell/CleanSettings.h"
#include "tests/support/Test.h"

namespace {

struct SHiddenParent : CWindow {
    SHiddenParent() { Create({L"Parent"}, {.parent = HWND_MESSAGE, .style = 0}); }
};

// The form among the window's children that holds the control.
HWND FormHolding(HWND window, int id) {
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgItem(child, id))
            return child;
    }
    return nullptr;
}

void Click(HWND form, int id) {
    REQUIRE(form);
    ::SendMessageW(form, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(form, id)));
}

}  // namespace

TEST_CASE(
    "without a navigator the drive list, the drive page and the tabs come up, follow statuses and start nothing") {
    const CCleanSettings settings;
    const SHiddenParent parent;
    CDriveListForm driveList;
    CTabViewForm tabView;
    CDriveOperationsForm drivePage;
    driveList.Create(parent.Handle());
    tabView.Create(parent.Handle());
    drivePage.Create(tabView.Handle());
    CDriveOperationsForm fileListStandIn;
    fileListStandIn.Create(tabView.Handle());
    tabView.AddPage(CTabViewForm::ETab::Drive, drivePage.Handle());
    tabView.AddPage(CTabViewForm::ETab::FileList, fileListStandIn.Handle());

    driveList.Initialize(nullptr);
    drivePage.SetVolumeNavigator(nullptr);
    tabView.Initialize(nullptr);

    const auto status = std::make_shared<OperationStatus>(EOperationType::Analysis, EOperationState::Finished);
    driveList.ShowOperationStatus(L'D', status);
    drivePage.ShowOperationStatus(L'D', status);
    CHECK(driveList.GetSelectedVolumes().empty());
    CLanguageManager::GetInstance().SetLanguage(1033);

    // "View files..." shows the file list, and there is no drive list to select the drive in again.
    Click(tabView.Handle(), IDC_VIEW_FILES);
    CHECK((::GetWindowLongW(fileListStandIn.Handle(), GWL_STYLE) & WS_VISIBLE));
    CHECK(!(::GetWindowLongW(drivePage.Handle(), GWL_STYLE) & WS_VISIBLE));
    Click(FormHolding(tabView.Handle(), IDC_PAUSE), IDC_PAUSE);
}
