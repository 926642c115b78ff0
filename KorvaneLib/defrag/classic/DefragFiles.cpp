#include <exception>
#include <mutex>
#include <string_view>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/system/Wow64FsRedirectorDisabler.h"
#include "KorvaneLib/analysis/Analysis.h"
#include "KorvaneLib/defrag/Defragmentation.h"
#include "KorvaneLib/defrag/RunReports.h"
#include "KorvaneLib/defrag/RunStart.h"
#include "KorvaneLib/defrag/classic/DefragmentFile.h"
#include "KorvaneLib/defrag/rules/ExclusionRules.h"
#include "KorvaneLib/volume/VolumeWalk.h"
#include "WinKit/Error.h"
#include "WinKit/LongPath.h"

namespace CDefragmentation {
namespace {

constexpr EOperationType kType = EOperationType::Defrag;
// Before a full path, it has file calls take the rest letter for letter; its own "?" is no wildcard.
constexpr std::wstring_view kLongPathPrefix = LR"(\\?\)";

using Paths = std::vector<std::wstring>;

// A file or folder that has gone, may not be seen or is locked (as the paging file is) fails on its own, as a file.
bool FailsOnItsOwn(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_ACCESS_DENIED ||
           error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// A locked file, as the paging file is, may refuse its attributes, which its folder's listing still shows. Were that
// a folder, taking it for a file would leave every file below it unseen.
DWORD ReadAttributes(const std::wstring& path) {
    const std::wstring exact = ToExactPath(path);
    const DWORD attributes = ::GetFileAttributesW(exact.c_str());
    const DWORD error = ::GetLastError();
    const bool locked = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    // A wildcard would make the listing a search that finds other files.
    const size_t searchedFrom = path.starts_with(kLongPathPrefix) ? kLongPathPrefix.size() : 0;
    if (attributes != INVALID_FILE_ATTRIBUTES || !locked ||
        path.find_first_of(L"*?", searchedFrom) != std::wstring::npos)
        return attributes;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(exact.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        ::SetLastError(error);
        return INVALID_FILE_ATTRIBUTES;
    }
    ::FindClose(search);
    return found.dwFileAttributes;
}

// Whether the path is a folder of its own, not a link to one. Any failure to tell but those above may hide a whole
// folder of files, and a run that went on would report them done.
bool IsFolderToEnter(const std::wstring& path) {
    constexpr const char* kLogFunction = "CDefragmentation::DefragPath";
    const DWORD attributes = ReadAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        LOG(1, L"GetFileAttributes(\"%s\") failed with error code 0x%08x.", path, HRESULT_FROM_WIN32(error));
        ThrowIf(!FailsOnItsOwn(error), HRESULT_FROM_WIN32(error));
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        LOG(1, L"File \"%s\" is a reparse point.", path);
        return false;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether a folder above the path is one that the analysis left where it is. Such a folder may list what lies in other
// files' clusters, and one that it did not enter holds nothing that it knows of.
bool LiesInDamagedFolder(const CVolume& volume, std::wstring_view path) {
    if (path.starts_with(kLongPathPrefix))
        path.remove_prefix(kLongPathPrefix.size());
    constexpr size_t kRootSeparator = 2;  // as in "D:\"
    for (size_t end = path.rfind(L'\\'); end != std::wstring_view::npos && end > kRootSeparator;
         end = path.rfind(L'\\', end - 1)) {
        if (volume.IsDamagedFile(std::wstring{path.substr(0, end)}))
            return true;
    }
    return false;
}

Paths ListFolder(const std::wstring& folder) {
    Paths entries;
    ForEachFolderEntry(folder, [&](const SFolderEntry& entry) {
        entries.push_back(entry.path);
        return true;
    });
    return entries;
}

// Every method returns false when the run has been stopped.
class CPathWalk {
public:
    static constexpr const char* kLogFunction = "CDefragmentation::DefragPath";

    CPathWalk(SDefragContext& run, SMoveContext& context, const std::vector<SExcludedType>& exclusions)
        : run_(run), context_(context), exclusions_(exclusions) {}

    // The paths share the progress equally.
    bool DefragPaths(const Paths& paths, int32_t depth, double start, double end) {
        const auto progressAt = [&](size_t done) {
            return start + static_cast<double>(done) * (end - start) / static_cast<double>(paths.size());
        };
        for (size_t i = 0; i < paths.size(); ++i) {
            double progress = progressAt(i);
            if (!DefragPath(paths[i], depth, {progress, progressAt(i + 1)}))
                return false;
        }
        return true;
    }

private:
    bool DefragPath(const std::wstring& path, int32_t depth, SProgress progress) {
        LOG(1, L"Path: \"%s\"", path);
        if (!context_.MayGoOn()) {
            LOG(1, L"Aborting...");
            return false;
        }
        context_.reporter.ReportProgress(kType, progress.value, path);
        if (exclusions_.Excludes(path)) {
            LOG(1, L"File \"%s\" is excluded.", path);
            return true;
        }
        // What a chosen path below a damaged folder holds is left, as a run over the whole volume leaves it.
        if (LiesInDamagedFolder(context_.volume, path) && !context_.volume.IsDamagedFile(path)) {
            LOG(1, L"File \"%s\" is left where it is, since a folder above it is damaged.", path);
            context_.volume.MarkDamagedFile(path);
        }
        // A folder that the analysis left where it is may list what lies in other files' clusters, or itself.
        const bool enter = IsFolderToEnter(path) && depth > 0 && !context_.volume.IsDamagedFile(path);
        return enter ? DefragFolder(path, depth, progress) : DefragOne(path, progress);
    }

    bool DefragFolder(const std::wstring& path, int32_t depth, SProgress progress) {
        try {
            const Paths entries = ListFolder(path);
            return DefragOne(path, progress.Share(1 / static_cast<double>(entries.size() + 1))) &&
                   DefragPaths(entries, depth - 1, progress.value, progress.end);
        } catch (const std::exception& exception) {
            LOG(1, L"Exception: %S", exception.what());
            return true;
        }
    }

    bool DefragOne(const std::wstring& path, SProgress progress) {
        COpenFile file(context_.volume, path);
        return DefragmentFile(run_, context_, file, progress) != E_ABORT;
    }

    SDefragContext& run_;
    SMoveContext& context_;
    const CExclusionRules exclusions_;
};

}  // namespace

bool DefragFiles(std::shared_ptr<CVolume> volume, std::shared_ptr<const Paths> paths, int32_t depth,
                 EWow64Redirection redirection, _SExecutionContext& context,
                 const std::vector<SExcludedType>& exclusions) {
    LOG_SCOPE();
    LOG(1, L"Entering CDefragmentation::DefragFiles(%d)\n", depth);
    ThrowIf(!volume, E_POINTER);
    if (!paths || paths->empty())
        return false;
    const std::lock_guard lock(volume->OperationLock());
    const Wow64FsRedirectorDisabler noRedirection(redirection == EWow64Redirection::Disable);
    // Only the analysis knows the clusters of the other files, which a damaged bitmap may show as free, and the files
    // that share clusters with others: without it, a chosen file could be moved over another's data.
    if (!volume->IsAnalyzed() && !CAnalysis::AnalyzeVolume(volume, EOperationType::FileList, context, false)) {
        LOG(1, L"Volume %C: is not analyzed. Abort execution!", volume->GetLetter());
        return false;
    }

    SDefragContext run;
    CStatusReporter reporter(context, volume);
    const bool reachedEnd = ReportingExceptions(LOG_FUNCTION_NAME, reporter, kType, [&] {
        PrepareVolume(*volume, "CDefragmentation::DefragFiles");
        reporter.Report(kType, EOperationState::Started);
        SMoveContext moveContext(*volume, reporter);
        return CPathWalk(run, moveContext, exclusions).DefragPaths(*paths, depth, 0, 1);
    });
    const bool finished = ReportEnd(reporter, kType, reachedEnd, run.ResultDetail());
    LOG(1, L"DefragFiles finished with status: 0x%08x. Defragmented: %d, Failed: %d.", finished, run.defragmentedCount,
        run.failedCount);
    return finished;
}

}  // namespace CDefragmentation
