#include "KorvaneLib/status/OperationStatus.h"

#include <algorithm>

#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/res/StringIds.h"

namespace {

// For each operation, the status lines of the states from Started to Failed.
constexpr struct {
    EOperationType type;
    UINT lines[static_cast<size_t>(EOperationState::Failed)];
} kStatusLines[] = {
    {EOperationType::Analysis,
     {IDS_ANALYSIS_STARTED, IDS_ANALYSIS_RUNNING, IDS_ANALYSIS_PAUSED, IDS_ANALYSIS_RESUMED, IDS_ANALYSIS_ABORTED,
      IDS_ANALYSIS_FINISHED, IDS_ANALYSIS_FAILED}},
    {EOperationType::FileList,
     {IDS_FILE_LIST_STARTED, IDS_FILE_LIST_RUNNING, IDS_FILE_LIST_PAUSED, IDS_FILE_LIST_RESUMED, IDS_FILE_LIST_ABORTED,
      IDS_FILE_LIST_FINISHED, IDS_FILE_LIST_FAILED}},
    {EOperationType::Defrag,
     {IDS_DEFRAG_STARTED, IDS_DEFRAG_RUNNING, IDS_DEFRAG_PAUSED, IDS_DEFRAG_RESUMED, IDS_DEFRAG_ABORTED,
      IDS_DEFRAG_FINISHED, IDS_DEFRAG_FAILED}},
    {EOperationType::FreeSpaceDefrag,
     {IDS_FREE_SPACE_STARTED, IDS_FREE_SPACE_RUNNING, IDS_FREE_SPACE_PAUSED, IDS_FREE_SPACE_RESUMED,
      IDS_FREE_SPACE_ABORTED, IDS_FREE_SPACE_FINISHED, IDS_FREE_SPACE_FAILED}},
    {EOperationType::QuickDefrag,
     {IDS_QUICK_DEFRAG_STARTED, IDS_QUICK_DEFRAG_RUNNING, IDS_QUICK_DEFRAG_PAUSED, IDS_QUICK_DEFRAG_RESUMED,
      IDS_QUICK_DEFRAG_ABORTED, IDS_QUICK_DEFRAG_FINISHED, IDS_QUICK_DEFRAG_FAILED}},
    {EOperationType::Verification,
     {IDS_VERIFY_STARTED, 0, IDS_VERIFY_PAUSED, IDS_VERIFY_RESUMED, IDS_VERIFY_ABORTED, IDS_VERIFY_FINISHED,
      IDS_VERIFY_FAILED}},
    {EOperationType::Search,
     {IDS_SEARCH_STARTED, IDS_SEARCH_RUNNING, IDS_SEARCH_PAUSED, IDS_SEARCH_RESUMED, IDS_SEARCH_ABORTED,
      IDS_SEARCH_FINISHED, IDS_SEARCH_FAILED}},
    {EOperationType::DiskCleanup,
     {IDS_CLEANUP_STARTED, IDS_CLEANUP_RUNNING, IDS_CLEANUP_PAUSED, IDS_CLEANUP_RESUMED, IDS_CLEANUP_ABORTED,
      IDS_CLEANUP_FINISHED, IDS_CLEANUP_FAILED}},
};

UINT StatusLineId(EOperationType type, EOperationState state) {
    if (type == EOperationType::None)
        return IDS_READY;
    if (state < EOperationState::Started || state > EOperationState::FailedByException)
        return 0;
    for (const auto& row : kStatusLines) {
        if (row.type == type)
            return row.lines[static_cast<size_t>(std::min(state, EOperationState::Failed)) - 1];
    }
    return 0;
}

std::wstring DetailLine(EResultDetail detail) {
    if (detail == EResultDetail::None)
        return {};
    const bool noFiles = detail == EResultDetail::NoFilesDefragmented;
    return L"\r\n" + LoadText(noFiles ? IDS_NO_FILES_DEFRAGMENTED : IDS_SOME_FILES_NOT_DEFRAGMENTED);
}

}  // namespace

OperationStatus::OperationStatus(EOperationType type, EOperationState state, EResultDetail detail)
    : type_(type), state_(state), detail_(detail) {}

OperationStatus::OperationStatus(EOperationType type, double progress, std::wstring_view text)
    : progress_(progress), type_(type), state_(EOperationState::Running), text_(text) {}

bool OperationStatus::HasResultDetails() const {
    using enum EOperationState;
    if (type_ == EOperationType::Defrag)
        return detail_ != EResultDetail::None && (state_ == Finished || state_ == Aborted || state_ == Failed);
    return type_ == EOperationType::Verification && state_ == Finished;
}

std::wstring OperationStatus::GetText() const {
    const UINT id = StatusLineId(type_, state_);
    const bool showsProgress = state_ == EOperationState::Running && id != 0 && id != IDS_READY;
    return showsProgress ? LoadText(id) + Format(L" (%.0f%%)", progress_ * 100) : LoadText(id);
}

std::wstring OperationStatus::GetResultText() const {
    if (state_ == EOperationState::None)
        return LoadText(IDS_READY);
    if (type_ == EOperationType::Verification && state_ == EOperationState::Failed)
        return LoadText(IDS_VERIFY_RESULT_FAILED);
    if (type_ == EOperationType::Verification && state_ == EOperationState::Finished)
        return LoadText(IDS_VERIFY_RESULT_CLEAN);
    return type_ == EOperationType::Defrag ? GetText() + DetailLine(detail_) : GetText();
}

std::wstring OperationStatus::GetMessage() const {
    return text_.empty() ? std::wstring{} : FormatText(IDS_STATUS_MESSAGE, text_);
}
