#include "KorvaneGUI/filelists/view/VirtualListView.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "KorvaneGUI/shell/controls/WindowHelpers.h"

namespace Common {
namespace {

// Spares the control from invalidating its rows one by one.
void WithoutRedrawing(CWindowRef list, const std::function<void()>& change) {
    list.Send(WM_SETREDRAW, FALSE);
    change();
    list.Send(WM_SETREDRAW, TRUE);
    list.Invalidate();
}

}  // namespace

bool CVirtualListViewImpl::HasSelectedRecords() const {
    return !records_.empty() && HasListSelection(*this);
}

FragmentedFiles CVirtualListViewImpl::GetSelectedRecords() const {
    if (Send(LVM_GETSELECTEDCOUNT) == std::ssize(records_))
        return records_;
    FragmentedFiles selected;
    for (const int row : List().SelectedRows()) {
        if (HasRecord(row))
            selected.push_back(records_[row]);
    }
    return selected;
}

void CVirtualListViewImpl::SelectRecords(const std::function<bool(const IFragmentedFileInfo&)>& wanted) {
    std::vector<bool> selected;
    for (const auto& record : records_)
        selected.push_back(wanted(*record));
    // A message for each row is slow, so only those that differ from most get one.
    const bool most = std::ranges::count(selected, true) > std::ssize(selected) / 2;
    ChangeSelection([&] {
        List().SelectRow(CListViewRef::kAllRows, most);
        for (int row = 0; HasRecord(row); ++row) {
            if (selected[row] != most)
                List().SelectRow(row, !most);
        }
    });
}

void CVirtualListViewImpl::ClearSelection() {
    if (HasListSelection(*this))
        ChangeSelection([this] { List().SelectRow(CListViewRef::kAllRows, false); });
}

void CVirtualListViewImpl::ChangeSelection(const std::function<void()>& change) {
    notifySelection_ = false;
    WithoutRedrawing(*this, change);
    notifySelection_ = true;
    OnSelectionChanged();
}

void CVirtualListViewImpl::OnSelectionChanged() {
    if (!notifySelection_)
        return;
    Invalidate();
    SelectionChangedSignal();
}

FragmentedFiles CVirtualListViewImpl::GetCheckedRecords() const {
    FragmentedFiles checked;
    std::ranges::copy_if(records_, std::back_inserter(checked),
                         [this](const auto& record) { return checked_.contains(record); });
    return checked;
}

bool CVirtualListViewImpl::SelectionHasCheckState(bool checked) const {
    return std::ranges::all_of(GetSelectedRecords(),
                               [&](const auto& record) { return checked_.contains(record) == checked; });
}

void CVirtualListViewImpl::SetChecked(const FragmentedFiles& records, bool checked) {
    for (const auto& record : records) {
        if (checked)
            checked_.insert(record);
        else
            checked_.erase(record);
    }
    OnChecksChanged();
}

void CVirtualListViewImpl::ClearChecked() {
    if (!HasCheckedRecords())
        return;
    checked_.clear();
    OnChecksChanged();
}

void CVirtualListViewImpl::ToggleChecked(int row) {
    if (!HasRecord(row))
        return;
    const bool checked = IsChecked(row);
    if (List().RowState(row, LVIS_SELECTED))
        SetChecked(GetSelectedRecords(), SelectionHasCheckState(checked) ? !checked : checked);
    else
        SetChecked({records_[row]}, !checked);
}

void CVirtualListViewImpl::OnChecksChanged() {
    Invalidate();
    CheckStateChangedSignal();
}

MessageResult CVirtualListViewImpl::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_KEYDOWN:
        OnKeyDown(message.wParam);
        break;
    case WM_CHAR:
        return message.wParam == L' ' ? MessageResult(0) : kNotHandled;
    case WM_KEYUP:
        if (message.wParam == VK_CONTROL)
            controlDown_ = false;
        keyDown_ = false;
        OnSelectionChanged();
        break;
    case WM_KILLFOCUS:
        ForgetHeldKeys();
        break;
    }
    return kNotHandled;
}

void CVirtualListViewImpl::OnKeyDown(WPARAM key) {
    keyDown_ = true;
    if (key == VK_CONTROL)
        controlDown_ = true;
    else if (key == VK_SPACE)
        ToggleChecked(List().NextRow(LVNI_SELECTED));
    else if (key == 'A' && controlDown_)
        WithoutRedrawing(*this, [this] { List().SelectRow(CListViewRef::kAllRows); });
}

void CVirtualListViewImpl::ForgetHeldKeys() {
    controlDown_ = false;
    if (std::exchange(keyDown_, false))
        OnSelectionChanged();
}

MessageResult CVirtualListViewImpl::OnReflected(const SMessage& message) {
    if (message.id != WM_NOTIFY)
        return kNotHandled;
    switch (message.Data<NMHDR>().code) {
    case LVN_GETDISPINFOW:
        OnGetDisplayInfo(message.Data<NMLVDISPINFOW>().item);
        return 0;
    case LVN_ITEMCHANGED:
    case LVN_ODSTATECHANGED:  // all that a click with Shift reports of its range
        if (keyDown_)
            Invalidate();
        else
            OnSelectionChanged();
        return 0;
    default:
        return kNotHandled;
    }
}

void CVirtualListViewImpl::OnGetDisplayInfo(LVITEMW& item) const {
    if (item.mask & LVIF_TEXT && item.cchTextMax > 0)
        item.pszText[GetItemText(item.iSubItem, item.iItem).copy(item.pszText, item.cchTextMax - 1)] = L'\0';
    if (item.mask & LVIF_IMAGE)
        item.iImage = -1;
}

}  // namespace Common
