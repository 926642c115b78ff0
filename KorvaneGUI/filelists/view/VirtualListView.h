#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

#include "KorvaneLib/volume/files/FragmentedFileInfo.h"
#include "WinKit/Signal.h"
#include "WinKit/ui/Window.h"
#include "WinKit/ui/controls/ListView.h"

namespace Common {

// An owner-data list of records, with their check marks and their selection. The control may show a row that has no
// record, such as a message: that one can't be checked and is never among the selected records.
class CVirtualListViewImpl : public CWindow {
public:
    // In display order.
    const FragmentedFiles& GetRecords() const { return records_; }

    bool HasSelectedRecords() const;
    FragmentedFiles GetSelectedRecords() const;
    // Selects these and no others, and says so once.
    void SelectRecords(const std::function<bool(const IFragmentedFileInfo&)>& wanted);
    void ClearSelection();

    bool HasCheckedRecords() const { return !checked_.empty(); }
    FragmentedFiles GetCheckedRecords() const;
    bool IsChecked(int row) const { return HasRecord(row) && checked_.contains(records_[row]); }
    bool SelectionHasCheckState(bool checked) const;
    void SetChecked(const FragmentedFiles& records, bool checked);
    void ClearChecked();
    // A row of a larger selection takes the others along: a uniform selection flips, a mixed one follows the row.
    void ToggleChecked(int row);

    Signal<> SelectionChangedSignal;
    Signal<> CheckStateChangedSignal;

protected:
    virtual std::wstring GetItemText(int column, int row) const = 0;

    MessageResult OnMessage(const SMessage& message) override;
    MessageResult OnReflected(const SMessage& message) override;

    CListViewRef List() const { return CListViewRef(handle_); }
    bool HasRecord(int row) const { return row >= 0 && static_cast<size_t>(row) < records_.size(); }
    // For when the keys' release won't be seen.
    void ForgetHeldKeys();

    FragmentedFiles records_;

private:
    void OnKeyDown(WPARAM key);
    void OnGetDisplayInfo(LVITEMW& item) const;
    void ChangeSelection(const std::function<void()>& change);
    void OnSelectionChanged();
    void OnChecksChanged();

    std::unordered_set<std::shared_ptr<IFragmentedFileInfo>> checked_;
    bool keyDown_ = false;  // a selection made with the keyboard is reported when the key is released
    bool controlDown_ = false;
    bool notifySelection_ = true;
};

}  // namespace Common
