#pragma once

#include <memory>

#include "KorvaneLib/volume/files/FileCollection.h"
#include "KorvaneLib/volume/files/FragmentedFileInfo.h"

// An item of a file collection as a row of a file list. It can't be changed through the row.
class CFragmentedFileInfoAdapter final : public IFragmentedFileInfo {
public:
    CFragmentedFileInfoAdapter(wchar_t letter, std::shared_ptr<const FileCollection::Item> item)
        : item_(std::move(item)), letter_(letter) {}

    std::wstring GetName() const override;
    std::wstring GetPath() const override;
    std::wstring GetFolder() const override;

    int64_t SetSize(int64_t) override { return GetSize(); }
    int64_t GetSize() const override { return item_->size; }
    int64_t SetFragments(int64_t) override { return GetFragments(); }
    int64_t GetFragments() const override { return item_->fragmentCount; }

    void SetChecked(bool) override {}
    bool IsChecked() const override { return false; }
    bool IsFolderEntry() const override { return item_->isFolder; }

private:
    std::shared_ptr<const FileCollection::Item> item_;
    wchar_t letter_;
};
