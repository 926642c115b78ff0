#pragma once

#include <map>
#include <memory>
#include <string>

#include "KorvaneGUI/shell/controls/TabCtrlEx.h"
#include "KorvaneGUI/shell/drive/buttons/DriveOperationsButtonsForm.h"
#include "WinKit/Signal.h"
#include "WinKit/ui/Dialog.h"

class CVolumeNavigator;

// The main window's work area: a tab for each page, and the operation buttons below. Commands and notifications that
// are not its own go on to the parent.
class CTabViewForm : public CDialog {
public:
    // In the order of the tabs.
    enum class ETab { Drive, FileList, Search, DriveMap, Highlighted };

    CTabViewForm();

    // A page is a child of this form. The first one added is shown.
    void AddPage(ETab tab, CWindowRef page);
    // This page has a tab only while blocks of the drive map are selected.
    void SetHighlightedPage(CWindowRef page);
    void Initialize(std::shared_ptr<CVolumeNavigator> navigator);

    CWindowRef GetCurrentPage() const { return currentPage_; }
    // The form's height that gives a page this height.
    int GetNeededHeight(int pageHeight) const;
    CDriveOperationsButtonsForm& GetButtonsForm() { return buttonsForm_; }

    Signal<> PageChangedSignal;

private:
    void OnInitDialog() override;
    MessageResult OnMessage(const SMessage& message) override;
    void OnSize(CSize size);
    void OnViewFiles();

    void CreateImages();
    void OnCurrentVolumeChanged();
    std::wstring CaptionOf(ETab tab) const;
    void UpdateCaptions() const;

    int IndexOf(ETab tab) const;
    CRect PageRect() const;
    void PlaceCurrentPage() const;
    void ShowTab(ETab tab);
    void ShowCurrentPage();
    void ShowHighlightedPage();
    void RemoveHighlightedPage();

    std::shared_ptr<CVolumeNavigator> navigator_;
    ImageListHandle images_;
    CTabCtrlEx tabCtrl_;
    CDriveOperationsButtonsForm buttonsForm_;
    std::map<ETab, CWindowRef> pages_;
    CWindowRef highlightedPage_;
    CWindowRef currentPage_;
    CConnections connections_;
};
