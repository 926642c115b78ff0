#pragma once

#include <string>
#include <vector>

namespace Native {

// Remembers what a file held when the object was made.
class CFileIntegrityChecker {
public:
    explicit CFileIntegrityChecker(const std::wstring& path) : path_(path), digest_(CalculateHash()) {}

    const std::wstring& Path() const { return path_; }
    bool WasReadable() const { return !digest_.empty(); }
    bool IsUnchanged() const { return CalculateHash() == digest_; }

private:
    // Empty when the file cannot be read.
    std::string CalculateHash() const;

    std::wstring path_;
    std::string digest_;
};

// Tells the log whether files hold the same bytes after the run as before it.
class CIntegrityChecker {
public:
    void AddFile(const std::wstring& path);
    void PerformCheck() const;

private:
    std::vector<CFileIntegrityChecker> files_;
};

}  // namespace Native
