#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "KorvaneGUI/filelists/search/SearchParameters.h"
#include "WinKit/Signal.h"
#include "WinKit/ui/Dialog.h"

class CFileSearcher;
class CVolumeNavigator;

// The page on which the criteria are set and a search is started, after an analysis if the volume needs one.
class CFileSearchForm : public CDialog {
public:
    CFileSearchForm();

    void Initialize(std::shared_ptr<CFileSearcher> searcher, std::shared_ptr<CVolumeNavigator> navigator);
    // Presses Search if the focus is on this page.
    void OnEnterKey();

    Signal<std::wstring> SearchSummarySignal;

private:
    void OnInitDialog() override;
    MessageResult OnMessage(const SMessage& message) override;
    bool OnCommand(int id, int code) override;
    MessageResult OnNotify(NMHDR& header) override;

    void OnFilterClicked(int id);
    void OnTextChanged(int id);
    void OnSearchButton();
    void OnLongTaskFinished();
    void OnLanguageChanged();

    bool AcceptCriteria() const;
    int64_t ReadMegabytes(int editId) const;
    void ShowMegabytes(int editId, int64_t megabytes) const;
    void UpdateControls() const;

    std::shared_ptr<CFileSearcher> searcher_;
    std::shared_ptr<CVolumeNavigator> navigator_;
    SSearchParameters criteria_;
    bool singleVolume_ = true;
    bool searchPending_ = false;
    CConnections connections_;
};
