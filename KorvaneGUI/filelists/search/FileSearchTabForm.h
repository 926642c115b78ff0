#pragma once

#include <memory>

#include "KorvaneGUI/filelists/search/FileSearchForm.h"
#include "KorvaneGUI/filelists/search/SearchFileListForm.h"

// The search tab: the criteria until a search has results, and then those until the next search or volume.
class CFileSearchTabForm : public CDialog {
public:
    CFileSearchTabForm();

    void Initialize(const std::shared_ptr<CFileSearcher>& searcher, const std::shared_ptr<CVolumeNavigator>& navigator,
                    CProgressDlg& progressDlg);

    void OnEnterKey() { criteriaPage_.OnEnterKey(); }

    bool ShowsResults() const { return showsResults_; }
    CGeneralFileListForm& GetResultsPage() { return resultsPage_; }
    const CGeneralFileListForm& GetResultsPage() const { return resultsPage_; }

    Signal<> PageChangedSignal;

private:
    void OnInitDialog() override;
    MessageResult OnMessage(const SMessage& message) override;

    void LayOut() const;
    void ShowResults(bool show);

    CFileSearchForm criteriaPage_;
    CSearchFileListForm resultsPage_;
    bool showsResults_ = false;
    CConnections connections_;
};
