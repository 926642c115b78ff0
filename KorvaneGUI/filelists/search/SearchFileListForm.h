#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "KorvaneGUI/filelists/GeneralFileListForm.h"
#include "KorvaneGUI/shell/controls/MultiLineStatic.h"

class CFileSearcher;
class IStatus;
struct SSearchResultsContainer;

// The page that lists what a search has found. It starts from the stored column layout but never saves its own.
class CSearchFileListForm : public CGeneralFileListForm {
public:
    CSearchFileListForm();

    void Initialize(std::shared_ptr<CVolumeNavigator> navigator, std::shared_ptr<CFileSearcher> searcher,
                    CProgressDlg& progressDlg);
    void SetSummaryText(const std::wstring& text) const { summary_.SetText(text); }

    Signal<> NewSearchSignal;

private:
    void OnInitDialog() override;
    bool OnCommand(int id, int code) override;

    void ConnectToNavigatorAndSearcher();
    void OnSearchResults(std::shared_ptr<SSearchResultsContainer> results);
    void OnNewSearch();
    void OnCurrentVolumeChanged();
    void OnLongTaskFinished();
    void OnOperationStatus(wchar_t letter, const IStatus& status);
    void OnFileFragmentsChanged(const std::wstring& path, int64_t fragments);
    void OnSelectionChanged() const;
    void OnLanguageChanged() const;

    void FillList();

    CMultiLineStatic summary_;
    std::shared_ptr<CFileSearcher> searcher_;
    std::shared_ptr<SSearchResultsContainer> results_;
};
