#pragma once

#include <memory>

#include "KorvaneGUI/shell/controls/image/Image.h"
#include "KorvaneGUI/shell/drive/page/DiskIconCtrl.h"
#include "KorvaneGUI/shell/drive/page/OperationSummary.h"
#include "WinKit/Signal.h"
#include "WinKit/ui/BufferedWindow.h"

class CVolumeNavigator;
struct SStatusLayout;

// The status panel of the drive page: what the current volume is doing, and how fragmented it was and is. A click on
// "View files..." goes to the parent.
class COperationStatusCtrl : public CBufferedWindow {
public:
    void Create(HWND parent);
    void Initialize(std::shared_ptr<CVolumeNavigator> navigator);
    void OnStatusChanged(wchar_t letter, const std::shared_ptr<IStatus>& status);

    // The height that shows everything.
    int GetContentHeight() const;

    Signal<> LayoutChangedSignal;

private:
    MessageResult OnMessage(const SMessage& message) override;
    void Paint(CDCRef dc) override;
    void OnCurrentVolumeChanged();
    void OnFileListInfo(wchar_t letter, const FileListInfo& info);
    void OnLanguageChanged();
    void OnTimer(UINT_PTR timer);

    void UpdateProperties();
    void Refresh();
    void PlaceButton() const;
    SStatusLayout LayOut(const SOperationSummary& summary) const;
    SStatusLayout FittingLayout() const;
    CRect AnimationRect() const;

    std::shared_ptr<CVolumeNavigator> navigator_;
    SOperationSummary summary_;
    int contentHeight_ = 0;   // as last announced
    ATLX::CImage animation_;  // square frames, one below the other
    int frameIndex_ = 0;
    FontHandle font_;
    CWindowRef viewFilesButton_;
    CDiskIconCtrl diskIcon_;
    CConnections connections_;
};
