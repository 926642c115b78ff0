#include "KorvaneGUI/shell/controls/RecallWindowPos.h"

#include <climits>
#include <utility>

#include "KorvaneGUI/shell/settings/PersistentSettings.h"

namespace {

struct SWindowRecord {
    int left;
    int top;
    int width;
    int height;
    int showCommand;
    int flags;
};

constexpr std::pair<const wchar_t*, int SWindowRecord::*> kValues[] = {
    {L"window_left", &SWindowRecord::left},       {L"window_top", &SWindowRecord::top},
    {L"window_width", &SWindowRecord::width},     {L"window_height", &SWindowRecord::height},
    {L"window_max", &SWindowRecord::showCommand}, {L"window_flags", &SWindowRecord::flags},
};

bool IsPlausible(const SWindowRecord& record) {
    const auto within = [](int value, int lowest) { return lowest <= value && value <= SHRT_MAX; };
    return within(record.left, SHRT_MIN) && within(record.top, SHRT_MIN) && within(record.width, 1) &&
           within(record.height, 1);
}

std::optional<SWindowRecord> ReadRecord() {
    SWindowRecord record{};
    for (const auto& [name, field] : kValues) {
        if (!PersistentSettings::ReadInt(name, record.*field))
            return std::nullopt;
    }
    return IsPlausible(record) ? std::optional(record) : std::nullopt;
}

}  // namespace

bool CRecallWindowPosImpl::Restore(CWindowRef window) {
    const auto record = ReadRecord();
    if (!record)
        return false;
    // A window that was left minimised, or hidden by a damaged value, comes back in its normal state.
    const bool maximized = record->showCommand == SW_SHOWMAXIMIZED;
    const CRect normal{CPoint(record->left, record->top), CSize(record->width, record->height)};
    const WINDOWPLACEMENT placement{.length = sizeof placement,
                                    .flags = static_cast<UINT>(record->flags),
                                    .showCmd = static_cast<UINT>(maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL),
                                    .rcNormalPosition = normal};
    ::SetWindowPlacement(window, &placement);
    if (maximized)
        pendingNormalRect_ = normal;
    return true;
}

void CRecallWindowPosImpl::Save(CWindowRef window) const {
    WINDOWPLACEMENT placement{sizeof placement};
    if (!::GetWindowPlacement(window, &placement))
        return;
    const CRect normal = pendingNormalRect_.value_or(placement.rcNormalPosition);
    const SWindowRecord record{normal.left,
                               normal.top,
                               normal.Width(),
                               normal.Height(),
                               static_cast<int>(placement.showCmd),
                               static_cast<int>(placement.flags)};
    for (const auto& [name, field] : kValues)
        PersistentSettings::WriteInt(name, record.*field);
}

void CRecallWindowPosImpl::OnSize(CWindowRef window) {
    if (pendingNormalRect_ && !::IsZoomed(window) && !::IsIconic(window))
        window.Move(*std::exchange(pendingNormalRect_, std::nullopt));
}
