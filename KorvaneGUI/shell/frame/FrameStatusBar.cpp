#include "KorvaneGUI/shell/frame/FrameStatusBar.h"

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/controls/ProgramVersion.h"
#include "KorvaneGUI/shell/controls/WebAddress.h"
#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/ui/Gdi.h"

namespace {

constexpr COLORREF kLinkColor = RGB(0, 0, 255);
constexpr int kLinkIndent = 5;
constexpr UINT kMenuClosed = 0xFFFF;
constexpr int kFirstCommandWithoutHelp = 50000;

std::wstring DownloadPageAddress() {
    const std::wstring language = std::to_wstring(SettingsValues::GetInt(SettingsKeys::kLanguage));
    return LoadWebAddress(IDS_DOWNLOAD_PAGE_URL, GetProgramVersionText(), language);
}

}  // namespace

void CFrameStatusBar::Create(HWND frame) {
    CStatusBar::Create(frame);
    ModifyExStyle(0, WS_EX_CONTROLPARENT);
    link_.Attach(CreateHyperLinkLabel(*this));
    link_.SetColors(kLinkColor, kLinkColor);
    RefreshTexts();
}

void CFrameStatusBar::RefreshTexts() {
    const std::wstring address = DownloadPageAddress();
    link_.SetTarget(address);
    link_.SetText(LoadText(IDS_CHECK_FOR_UPDATES));
    link_.SetToolTip(LoadText(IDS_CHECK_FOR_UPDATES_TIP));
    const CSize size = link_.IdealSize();
    link_.Move({CPoint(ScaleX(kLinkIndent), (ClientRect().Height() - size.cy + 1) / 2), size});
    link_.Show(!address.empty());
    Redraw();
}

void CFrameStatusBar::OnMenuSelect(const SMessage& message) {
    const int command = LOWORD(message.wParam);
    const UINT flags = HIWORD(message.wParam);
    const bool closed = flags == kMenuClosed && message.lParam == 0;
    link_.Show(closed && !DownloadPageAddress().empty());
    if (closed)
        LeaveSimpleMode();
    else
        ShowSimpleText(flags & MF_POPUP || command >= kFirstCommandWithoutHelp ? std::wstring{} : LoadText(command));
}
