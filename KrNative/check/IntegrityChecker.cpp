#include "KrNative/check/IntegrityChecker.h"

#include "KrNative/check/Md5Calculator.h"
#include "KrNative/system/File.h"
#include "KrNative/system/Logger.h"

namespace Native {

std::string CFileIntegrityChecker::CalculateHash() const {
    CFile file;
    if (const NTSTATUS status = file.Open(path_, kOpenForReading); !NT_SUCCESS(status)) {
        LOG(1, "Failed to open file (0x%x)", status);
        return {};
    }

    constexpr size_t kReadSize = 64 * 1024;
    std::vector<char> buffer(kReadSize);
    CMd5Calculator md5;
    for (;;) {
        std::span<char> bytes = buffer;
        const NTSTATUS status = file.Read(bytes);
        if (status == kStatusEndOfFile)
            break;
        if (!NT_SUCCESS(status)) {
            LOG(1, "Failed to read file. 0x%x", status);
            return {};
        }
        md5.Update(bytes);
    }
    md5.Finalize();
    return md5.GetHexDigest();
}

void CIntegrityChecker::AddFile(const std::wstring& path) {
    CFileIntegrityChecker file(path);
    LOG(3, "Integrity check for file %s %s", Narrow(path), file.WasReadable() ? "initialized successfully." : "failed");
    if (file.WasReadable())
        files_.push_back(std::move(file));
}

void CIntegrityChecker::PerformCheck() const {
    for (const CFileIntegrityChecker& file : files_) {
        if (file.IsUnchanged())
            LOG(3, "Integrity check for file %s performed successfully. File is OK.", Narrow(file.Path()));
        else
            LOG(1, "Integrity check for file %s failed. File appears to be corrupted!", Narrow(file.Path()));
    }
}

}  // namespace Native
