#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "KorvaneLib/defrag/SizeIndex.h"

// The files and folders that the classic walk met and where it left them, for the free-space pass to choose from.
class CDefragFileList {
public:
    struct SItem {
        const SItem* folder;  // null in the root folder
        std::wstring name;
        int64_t lcn;
        int64_t lcnCount;
    };

    CDefragFileList() = default;
    // A context is copied only before its run, so a copy starts empty.
    CDefragFileList(const CDefragFileList& other) : driveLetter(other.driveLetter) {}
    CDefragFileList& operator=(const CDefragFileList&) = delete;

    // Null when memory runs out. An item without clusters only lends its name to the paths below it.
    const SItem* AddNewItem(const SItem* folder, const std::wstring& name, int64_t lcn, int64_t lcnCount);

    // The item is no longer found; it stays valid.
    void RemoveItem(const SItem& item);

    const SItem* FindFileAt(int64_t lcn) const;

    // The largest file of at most maxSize clusters that starts above minLcn, which must not sink from call to call.
    const SItem* FindSuitableFile(int64_t minLcn, int64_t maxSize);

    std::wstring GetFullPath(const SItem& item) const;

    wchar_t driveLetter = L'c';

private:
    const SItem* CreateNewItem(SItem values);

    std::deque<SItem> items_;
    std::multimap<int64_t, const SItem*> byStart_;
    CSizeIndex<const SItem*> bySize_;
};
