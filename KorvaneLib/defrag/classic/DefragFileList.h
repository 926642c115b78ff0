#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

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

    // The first item added of those that start there.
    const SItem* FindFileAt(int64_t lcn);

    // The largest file of at most maxSize clusters that starts above minLcn, which must not sink from call to call.
    const SItem* FindSuitableFile(int64_t minLcn, int64_t maxSize);

    std::wstring GetFullPath(const SItem& item) const;

    wchar_t driveLetter = L'c';

private:
    // Removing an item empties its entry.
    struct SStart {
        int64_t lcn;
        const SItem* item;
    };

    // The walk adds every file before the pass asks for any, so the indexes are built when first asked, at once
    // rather than by a search for each file through indexes that have outgrown the processor's cache.
    void IndexNewItems();

    std::deque<SItem> items_;
    size_t indexedItems_ = 0;
    std::vector<SStart> byStart_;  // by start, and in the order of their adding within one start
    CSizeIndex<const SItem*> bySize_;
};
