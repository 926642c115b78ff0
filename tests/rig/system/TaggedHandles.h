#pragma once

#include <map>
#include <optional>

#include "WinKit/CriticalSection.h"

namespace Rig {

// Handles of Wine's that belong to one of the rig's drives.
class CTaggedHandles {
public:
    void Add(HANDLE handle, wchar_t letter) {
        const std::lock_guard lock(lock_);
        letters_[handle] = letter;
    }

    bool Remove(HANDLE handle) {
        const std::lock_guard lock(lock_);
        return letters_.erase(handle) > 0;
    }

    std::optional<wchar_t> LetterOf(HANDLE handle) {
        const std::lock_guard lock(lock_);
        const auto found = letters_.find(handle);
        return found == letters_.end() ? std::nullopt : std::optional(found->second);
    }

    void ForEachOn(wchar_t drive, auto visit) {
        const std::lock_guard lock(lock_);
        for (const auto& [handle, letter] : letters_) {
            if (letter == drive)
                visit(handle);
        }
    }

private:
    CCriticalSection lock_;
    std::map<HANDLE, wchar_t> letters_;
};

}  // namespace Rig
