#include "shredder/vrd/WipeJob.h"

#include <vector>

#include "WinKit/Format.h"
#include "WinKit/Handle.h"
#include "WinKit/Text.h"
#include "shredder/vrd/Failure.h"
#include "shredder/vrd/Pattern.h"
#include "shredder/vrd/Report.h"

namespace {

constexpr uint64_t kLargestFiller = 1 << 30;  // Well within what FAT allows a file.
constexpr size_t kSmallestCluster = 512;

bool IsDiskFull() {
    return ::GetLastError() == ERROR_DISK_FULL || ::GetLastError() == ERROR_HANDLE_DISK_FULL;
}

uint64_t FreeBytes(const std::wstring& root) {
    ULARGE_INTEGER available;
    FailWithLastErrorIf(!::GetDiskFreeSpaceExW(root.c_str(), &available, nullptr, nullptr));
    return available.QuadPart;
}

std::wstring TemporaryFolder() {
    wchar_t folder[MAX_PATH + 1] = L"";
    ::GetTempPathW(std::size(folder), folder);
    return folder;
}

class CWipeJob {
public:
    explicit CWipeJob(std::wstring root) : root_(std::move(root)), progress_(L"wiping", FreeBytes(root_)) {}

    void Run() {
        while (AddFiller() && Fill(fillers_.back().Get())) {
        }
        fillers_.clear();
        progress_.Complete();
    }

private:
    // Both return whether the drive has more room.
    bool AddFiller() {
        FileHandle filler = CreateFiller(root_);
        // An ordinary user may not create files in the system drive's root.
        if (!filler && ::GetLastError() == ERROR_ACCESS_DENIED) {
            const std::wstring temporary = TemporaryFolder();
            ::SetLastError(ERROR_ACCESS_DENIED);
            if (EqualsNoCase(temporary.substr(0, root_.size()), root_))
                filler = CreateFiller(temporary);
        }
        if (!filler && IsDiskFull())
            return false;
        FailWithLastErrorIf(!filler);
        fillers_.push_back(std::move(filler));
        return true;
    }

    bool Fill(HANDLE filler) {
        for (uint64_t size = 0; size < kLargestFiller && chunkSize_ >= kSmallestCluster;) {
            // Random bytes take their full room on a compressed drive too.
            const auto chunk = patterns_.Next(EPattern::Random, chunkSize_);
            DWORD written = 0;
            if (!::WriteFile(filler, chunk.data(), chunk.size(), &written, nullptr)) {
                FailWithLastErrorIf(!IsDiskFull());
                chunkSize_ /= 2;
            }
            size += written;
            progress_.Advance(written);
        }
        // What is still in the cache when a file is deleted never reaches the disk.
        FailWithLastErrorIf(!::FlushFileBuffers(filler));
        return chunkSize_ >= kSmallestCluster;
    }

    FileHandle CreateFiller(const std::wstring& folder) {
        const std::wstring path = Format(L"%s%08X.vrd", folder, static_cast<uint32_t>(patterns_.RandomNumber()));
        return FileHandle{::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_FLAG_DELETE_ON_CLOSE, nullptr)};
    }

    const std::wstring root_;
    CProgress progress_;
    CPatternSource patterns_;
    size_t chunkSize_ = CPatternSource::kChunkSize;
    std::vector<FileHandle> fillers_;
};

}  // namespace

std::wstring WipeFreeSpace(wchar_t letter) {
    const std::wstring root = Format(L"%c:\\", letter);
    try {
        CWipeJob(root).Run();
        return {};
    } catch (const SFailure& failure) {
        return ErrorLine(root, failure.reason);
    }
}
