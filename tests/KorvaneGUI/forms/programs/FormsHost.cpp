// A window around a tab view, a colour button and the progress dialog, without the file lists that use them in the
// program. It prints the colour button's notifications.

#include <cstdio>
#include <memory>

#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/shell/controls/color/ColorButton.h"
#include "KorvaneGUI/shell/dialogs/ProgressDlg.h"
#include "KorvaneGUI/shell/drive/TabViewForm.h"
#include "KorvaneGUI/shell/operations/MessageMethodMarshaler.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/volume/VolumeManager.h"
#include "WinKit/ui/MessageLoop.h"

namespace {

enum ECommand { kSelectBlock = 100, kDefragFolder, kColorButton };

class CHost : public CWindow {
public:
    CHost() {
        Create({L"FormsHost"},
               {.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, .bounds = {0, 0, 800, 500}, .text = L"Host"});
        colorButton_.SubclassWindow(CreateControl(
            WC_BUTTONW, {.parent = *this, .bounds = {10, 10, ScaleX(60), ScaleY(30)}, .id = kColorButton}));
        CreateTabView();

        volumeManager_->Initialize();
        navigator_->Initialize(MakeDispatcher(marshaler_), volumeManager_);
        tabView_.Initialize(navigator_);
        progress_.Initialize(*this, navigator_);
        navigator_->VolumesChangedSignal.Connect([this] { navigator_->SelectVolume(L'D'); });
        navigator_->SelectVolume(L'D');
        navigator_->SelectedBlocksPageClosedSignal.Connect([this] { navigator_->SelectedBlockClearedSignal(); });
    }

private:
    void CreateTabView() {
        tabView_.Create(*this);
        const auto page = [this](const wchar_t* text) {
            return CreateControl(WC_STATICW, {.parent = tabView_, .text = text});
        };
        tabView_.AddPage(CTabViewForm::ETab::Drive, page(L"drive page"));
        tabView_.AddPage(CTabViewForm::ETab::Search, page(L"search page"));
        tabView_.AddPage(CTabViewForm::ETab::FileList, page(L"list page"));
        tabView_.SetHighlightedPage(page(L"highlighted page"));
        tabView_.Move({0, 50, ClientRect().right, ClientRect().bottom});
    }

    bool OnCommand(int id, int /*code*/) override {
        if (id == kSelectBlock)
            navigator_->SelectedBlockFilesSignal({});
        else if (id == kDefragFolder)
            progress_.DefragFiles(CProgressDlg::EScope::WithSubfolders, {L"D:\\folder"});
        else if (id == ID_BUTTON_STOP)
            navigator_->GetScheduler().Abort();
        return id != kColorButton;
    }

    MessageResult OnNotify(NMHDR& header) override {
        if (header.idFrom == kColorButton) {
            std::printf("%x:%06lx\n", header.code, NotificationAs<SColorButtonNotify>(header).color);
            std::fflush(stdout);
        }
        return kNotHandled;
    }

    std::shared_ptr<CMessageMethodMarshaler> marshaler_ = std::make_shared<CMessageMethodMarshaler>();
    std::shared_ptr<CVolumeManager> volumeManager_ = std::make_shared<CVolumeManager>();
    std::shared_ptr<CVolumeNavigator> navigator_ = std::make_shared<CVolumeNavigator>();
    CColorButton colorButton_;
    CTabViewForm tabView_;
    CProgressDlg progress_;
};

}  // namespace

int wmain() {
    ::InitCommonControls();
    const CHost host;
    return CMessageLoop::Instance().Run();
}
