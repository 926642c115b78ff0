#include "KrNative/check/FileInformationDumper.h"

#include "KrNative/defrag/FileFragments.h"
#include "KrNative/system/Logger.h"

namespace Native {

std::string CFileInformationDumper::GetFileInformationString(const std::wstring& path, const CVolume& volume) {
    const std::string name = Narrow(path);
    CFile file;
    if (const NTSTATUS status = file.Open(path, kOpenForClusters); !NT_SUCCESS(status)) {
        LOG(1, "Unable to open file %s (0x%x)", name, status);
        return {};
    }
    SFileFragmentsInfo info;
    if (const NTSTATUS status = GetFileFragments(volume, file, info); !NT_SUCCESS(status)) {
        LOG(1, "Unable to get file %s fragments (0x%x)", name, status);
        return {};
    }
    constexpr size_t kMaxLength = 1023;
    return Format(kMaxLength, "File \"%s:\", Clusters: %I64d, Fragments: %d", name, info.totalClusters,
                  static_cast<int>(info.fragments.size()));
}

}  // namespace Native
