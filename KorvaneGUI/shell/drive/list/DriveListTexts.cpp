#include "KorvaneGUI/shell/drive/list/DriveListTexts.h"

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/Public/Common/text/Numbers.h"

std::wstring GetFileSystemText(const std::wstring& name) {
    return name.empty() || name == L"-" ? LoadText(IDS_FILE_SYSTEM_UNKNOWN) : name;
}

std::wstring GetSpaceText(unsigned formatId, int64_t bytes, int64_t size) {
    constexpr double kGigabyte = 1 << 30;
    return FormatText(formatId, FormatNumber(bytes / kGigabyte), size > 0 && bytes > 0 ? 100.0 * bytes / size : 0.0);
}

std::wstring GetQueuedText(PendingOperation::EKind kind) {
    // In the order of the kinds.
    constexpr UINT kNames[] = {IDS_QUEUED_DEFRAGMENT, IDS_QUEUED_QUICK_DEFRAG, IDS_QUEUED_FREE_SPACE};
    return LoadText(kNames[static_cast<int>(kind)]) + L' ' + LoadText(IDS_QUEUED);
}
