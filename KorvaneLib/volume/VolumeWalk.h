#pragma once

#include <windows.h>

#include <functional>
#include <queue>
#include <string>
#include <utility>

struct SFolderEntry {
    std::wstring path;
    const WIN32_FIND_DATAW& found;

    const wchar_t* Name() const { return found.cFileName; }
    bool IsFolder() const { return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    bool IsReparsePoint() const { return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
};

// A folder below the root that may not be listed holds nothing to defragment; the root holds everything.
enum class EListing { Folder, Root };

// Visits what a folder holds, less "." and "..", in the file system's order, at any depth. A folder that this user may
// not list, or that has gone, counts as empty unless it is the root; any other failure to list it is thrown as its
// HRESULT. False when a visit returned false, which ends the listing.
bool ForEachFolderEntry(const std::wstring& folder, const std::function<bool(const SFolderEntry&)>& visit,
                        EListing listing = EListing::Folder);

// Whether a folder's path leaves room to list it. Windows takes no path longer than 32,767 characters, so no folder
// lies deeper than half as many levels, and a walk that goes further is going round whatever the file system answers.
bool IsListable(const std::wstring& folder);

// Walks the tree below the root ("D:") breadth first; links are visited but not followed. The visitor is called as
// visit(entry, value of the entry's folder, out value for the entry's children) and ends the walk by returning false.
// A folder is entered only when enter(entry, its value) says so, as a damaged volume can hold a folder that leads back
// into itself, and only while its path can be listed.
template <typename Value, typename Visitor, typename Enter>
bool EnumerateVolumeFiles(const std::wstring& root, Value rootValue, Visitor visit, Enter enter) {
    std::queue<std::pair<std::wstring, Value>> pending;
    EListing listing = EListing::Root;
    for (pending.emplace(root, std::move(rootValue)); !pending.empty(); pending.pop(), listing = EListing::Folder) {
        const bool goOn = ForEachFolderEntry(
            pending.front().first,
            [&](const SFolderEntry& entry) {
                Value value{};
                if (!visit(entry, std::as_const(pending.front().second), value))
                    return false;
                if (entry.IsFolder() && !entry.IsReparsePoint() && enter(entry, std::as_const(value)) &&
                    IsListable(entry.path))
                    pending.emplace(entry.path, std::move(value));
                return true;
            },
            listing);
        if (!goOn)
            return false;
    }
    return true;
}

template <typename Value, typename Visitor>
bool EnumerateVolumeFiles(const std::wstring& root, Value rootValue, Visitor visit) {
    return EnumerateVolumeFiles(root, std::move(rootValue), std::move(visit),
                                [](const SFolderEntry&, const Value&) { return true; });
}
