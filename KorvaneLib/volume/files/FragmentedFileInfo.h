#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One row of a file list.
class IFragmentedFileInfo {
public:
    virtual ~IFragmentedFileInfo() = default;

    virtual std::wstring GetName() const = 0;  // "[Folder Entry]" in the current language for a folder entry
    virtual std::wstring GetPath() const = 0;
    virtual std::wstring GetFolder() const = 0;  // up to and with the last backslash; a folder entry's whole path

    // The setters return the previous value.
    virtual int64_t SetSize(int64_t size) = 0;
    virtual int64_t GetSize() const = 0;
    virtual int64_t SetFragments(int64_t fragments) = 0;
    virtual int64_t GetFragments() const = 0;

    virtual void SetChecked(bool checked) = 0;
    virtual bool IsChecked() const = 0;
    virtual bool IsFolderEntry() const = 0;
};

using FragmentedFiles = std::vector<std::shared_ptr<IFragmentedFileInfo>>;

struct SRowFlags {
    bool checked = false;
    bool folderEntry = false;
};

// The engine changes the size and the fragment count after a move while the window reads them.
class CFragmentedFileInfo final : public IFragmentedFileInfo {
public:
    CFragmentedFileInfo(std::wstring path, int64_t size, int64_t fragments, SRowFlags flags = {});

    std::wstring GetName() const override;
    std::wstring GetPath() const override { return path_; }
    std::wstring GetFolder() const override;

    int64_t SetSize(int64_t size) override { return size_.exchange(size); }
    int64_t GetSize() const override { return size_; }
    int64_t SetFragments(int64_t fragments) override { return fragments_.exchange(fragments); }
    int64_t GetFragments() const override { return fragments_; }

    void SetChecked(bool checked) override { flags_.checked = checked; }
    bool IsChecked() const override { return flags_.checked; }
    bool IsFolderEntry() const override { return flags_.folderEntry; }

private:
    std::wstring path_;
    std::atomic<int64_t> size_;
    std::atomic<int64_t> fragments_;
    uint32_t nameStart_;  // just behind the last backslash, 0 without one
    SRowFlags flags_;
};
