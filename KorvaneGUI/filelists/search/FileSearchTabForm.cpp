#include "KorvaneGUI/filelists/search/FileSearchTabForm.h"

#include <windows.h>
#include <olectl.h>

#include <utility>

#include "KorvaneGUI/filelists/search/FileSearcher.h"
#include "KorvaneGUI/res/search/SearchIds.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"

CFileSearchTabForm::CFileSearchTabForm() : CDialog(IDD_SEARCH_TAB) {}

void CFileSearchTabForm::OnInitDialog() {
    criteriaPage_.Create(handle_);
    resultsPage_.Create(handle_);
    LayOut();
}

void CFileSearchTabForm::Initialize(const std::shared_ptr<CFileSearcher>& searcher,
                                    const std::shared_ptr<CVolumeNavigator>& navigator, CProgressDlg& progressDlg) {
    criteriaPage_.Initialize(searcher, navigator);
    // Connected first, the results page has its rows by the time it shows.
    resultsPage_.Initialize(navigator, searcher, progressDlg);
    if (searcher)
        connections_ += searcher->SearchResultsSignal.Connect([this](int, const auto&) { ShowResults(true); });
    if (navigator)
        connections_ += navigator->CurrentVolumeChangedSignal.Connect([this](auto&&...) { ShowResults(false); });
    connections_ += resultsPage_.NewSearchSignal.Connect([this] { ShowResults(false); });
    connections_ += criteriaPage_.SearchSummarySignal.Connect(
        [this](const std::wstring& summary) { resultsPage_.SetSummaryText(summary); });
}

MessageResult CFileSearchTabForm::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_SIZE:
        LayOut();
        return 0;
    case OCM_COMMAND:
        return Forward(message, resultsPage_);
    case WM_DESTROY:
        connections_.Clear();
        return kNotHandled;
    default:
        return kNotHandled;
    }
}

void CFileSearchTabForm::LayOut() const {
    criteriaPage_.Move(ClientRect());
    resultsPage_.Move(ClientRect());
}

void CFileSearchTabForm::ShowResults(bool show) {
    if (std::exchange(showsResults_, show) == show)
        return;
    const bool hadFocus = ::IsChild(handle_, ::GetFocus());
    criteriaPage_.Show(!show);
    resultsPage_.Show(show);
    if (hadFocus)
        ::SetFocus(::GetNextDlgTabItem(show ? resultsPage_.Handle() : criteriaPage_.Handle(), nullptr, FALSE));
    PageChangedSignal();
}
