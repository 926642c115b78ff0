#include "KorvaneLib/analysis/ntfs/NtfsAnalysis.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <set>
#include <span>
#include <utility>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/Stopwatch.h"
#include "KorvaneLib/analysis/AnalysisRun.h"
#include "KorvaneLib/analysis/FileQueries.h"
#include "KorvaneLib/analysis/ntfs/BatchParser.h"
#include "KorvaneLib/analysis/ntfs/BatchReader.h"
#include "KorvaneLib/analysis/ntfs/Ntfs.h"
#include "KorvaneLib/analysis/ntfs/RecordTable.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "KorvaneLib/volume/VolumeUtils.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "WinKit/Text.h"

namespace {

constexpr uint32_t kRecordsPerBatch = 16384;
constexpr DWORD kPublicationMilliseconds = 200;
constexpr unsigned kMaxParsingHelpers = 3;

// The records below the first user file are the file system's own; from the first reserved one on they have no names.
constexpr CRecordTable::Index kFirstReservedRecord = 12;
constexpr CRecordTable::Index kFirstUserRecord = 24;

// A few helpers parse faster than one thread reads the records; more would only take the processors from others.
unsigned ParsingHelpers() {
    SYSTEM_INFO system{};
    ::GetSystemInfo(&system);
    const DWORD others = system.dwNumberOfProcessors > 1 ? system.dwNumberOfProcessors - 1 : 0;
    return std::min<unsigned>(others, kMaxParsingHelpers);
}

class CNtfsAnalysis {
public:
    CNtfsAnalysis(SAnalysisRun& run, CNtfs& mft)
        : run_(run),
          mft_(mft),
          parser_(mft, run.volume.GetClusterCount()),
          table_(static_cast<Index>(mft.GetInitializedRecordCount())) {}

    bool Run();

private:
    using Index = CRecordTable::Index;

    // A batch that was read, and is being parsed while the one before is examined.
    struct SReadAhead {
        uint32_t count = 0;
        HRESULT result = S_OK;
        std::exception_ptr exception;
        double seconds = 0;
    };

    bool Scan();
    SReadAhead ReadAhead(CBatchReader& reader, CBatchParser& parser) const;
    bool ScanBatch(std::span<SRecordOutcome> outcomes);
    bool MayGoOn();
    void ExamineRecord(SRecordOutcome& outcome);
    void AddFile(const Ntfs::SParsedFile& parsed);
    void PublishConnectedRecords();
    void FillFileCollection();
    void ProcessConnectedRecord(Index number, FragmentedFiles& rows);
    void AskFileSystem(Index number);
    std::wstring PathOf(Index number) const;

    SAnalysisRun& run_;
    CNtfs& mft_;
    Ntfs::CFileParser parser_;  // for the records that the batch parser leaves over
    SRecordOutcome leftOver_;
    CRecordTable table_;
    std::set<Index> streamsUnknown_;
    DWORD lastPublication_ = ::GetTickCount();
    Index current_ = 0;

    struct {
        uint64_t rows, published, inUse, files, folders;
    } counts_{};
};

bool CNtfsAnalysis::Run() {
    constexpr const char* kLogFunction = "CAnalysis::AnalyzeNtfsVolume";
    if (!Scan())
        return false;
    if (!table_.HasRoot()) {
        LOG(1, L"Volume %c: has no usable root folder.", run_.volume.GetLetter());
        run_.Report(EOperationState::Failed);
        return false;
    }
    PublishConnectedRecords();
    table_.LinkStreams();
    PublishConnectedRecords();
    FillFileCollection();

    run_.Finish();
    LOG(1, L"Processed (%I64u/%I64u/%I64u/%I64u/%I64u/%I64u) files.", counts_.rows, counts_.published, counts_.inUse,
        mft_.GetMftRecordCount(), counts_.files, counts_.folders);
    return true;
}

bool CNtfsAnalysis::Scan() {
    constexpr const char* kLogFunction = "CAnalysis::AnalyzeNtfsVolume";
    const auto end = static_cast<Index>(mft_.GetInitializedRecordCount());
    CBatchReader reader(mft_, end, kRecordsPerBatch);
    CBatchParser parser(end, run_.volume.GetClusterCount(), mft_.GetRecordSize(), ParsingHelpers());
    SReadAhead next = end > 0 ? ReadAhead(reader, parser) : SReadAhead{};
    while (current_ < end) {
        if (!MayGoOn())
            return false;
        // What befell the read is told when its batch's turn comes, as if the batch had only now been read.
        const SReadAhead batch = std::exchange(next, {});
        if (batch.exception)
            std::rethrow_exception(batch.exception);
        if (FAILED(batch.result)) {
            // Without these records files would be missing, and a collection without them must not pass for whole.
            LOG(1, L"CNtfs::ReadFileRecords for volume %c failed with error code 0x%08x.", run_.volume.GetLetter(),
                batch.result);
            throw CAtlException(batch.result);
        }
        LOG(1, L"ReadFileRecords for %I64d/%d took %.3f seconds.", int64_t{current_}, batch.count, batch.seconds);

        const CStopwatch stopwatch;
        const std::span<SRecordOutcome> outcomes = parser.Finish();
        if (current_ + batch.count < end)
            next = ReadAhead(reader, parser);
        if (!ScanBatch(outcomes))
            return false;
        LOG(1, L"Processing %d items took %.3f seconds.", batch.count, stopwatch.GetElapsedSeconds());
    }
    return true;
}

// Reading the batch ends the one before, which the parser has finished with.
CNtfsAnalysis::SReadAhead CNtfsAnalysis::ReadAhead(CBatchReader& reader, CBatchParser& parser) const {
    const CStopwatch stopwatch;
    SReadAhead ahead;
    try {
        const CBatchReader::SBatch& batch = reader.Next();
        ahead.count = batch.count;
        ahead.result = batch.result;
        if (SUCCEEDED(batch.result))
            parser.Start(batch.first, batch.records);
    } catch (...) {
        ahead.exception = std::current_exception();
    }
    ahead.seconds = stopwatch.GetElapsedSeconds();
    return ahead;
}

bool CNtfsAnalysis::ScanBatch(std::span<SRecordOutcome> outcomes) {
    // Over all the records that the MFT has room for, although the scan ends with the initialised ones: the status
    // after the last record is the end of the analysis.
    const auto count = static_cast<double>(mft_.GetMftRecordCount());
    for (size_t n = 0; n < outcomes.size(); ++n, ++current_) {
        run_.reporter.ReportProgress(run_.type, current_ / count);
        if (!MayGoOn())
            return false;
        ExamineRecord(outcomes[n]);
        if (::GetTickCount() - lastPublication_ > kPublicationMilliseconds)
            PublishConnectedRecords();
    }
    return true;
}

bool CNtfsAnalysis::MayGoOn() {
    constexpr const char* kLogFunction = "CAnalysis::AnalyzeNtfsVolume";
    if (CheckPauseAndAbort(run_.reporter, run_.type, EReportAbort::Yes))
        return true;
    LOG(1, L"Aborting at (%I64u/%I64u/%I64u/%I64u/%I64u) file...", counts_.rows, counts_.published, counts_.inUse,
        uint64_t{current_}, mft_.GetMftRecordCount());
    return false;
}

void CNtfsAnalysis::ExamineRecord(SRecordOutcome& outcome) {
    constexpr const char* kLogFunction = "CAnalysis::AnalyzeNtfsVolume";
    using EKind = SRecordOutcome::EKind;
    if (outcome.kind == EKind::NotBase)
        return;
    ++counts_.inUse;
    if (outcome.kind == EKind::LeftOver)
        ParseRecord(parser_, current_, outcome.bytes, leftOver_);
    const SRecordOutcome& known = outcome.kind == EKind::LeftOver ? leftOver_ : outcome;
    switch (known.kind) {
    case EKind::Named:
        AddFile(known.parsed);
        break;
    case EKind::Unnamed:
        if (current_ < kFirstReservedRecord || current_ >= kFirstUserRecord)
            LOG(1, L"Mft record for file %I64d doesn't contain file name attribute.", int64_t{current_});
        break;
    case EKind::Damaged:
        LOG(1, L"Mft record for file %I64d is damaged: %S.", int64_t{current_}, known.damage.c_str());
        break;
    case EKind::Failed:
        std::rethrow_exception(known.exception);
    case EKind::NotBase:
    case EKind::LeftOver:
        break;
    }
}

void CNtfsAnalysis::AddFile(const Ntfs::SParsedFile& parsed) {
    if (parsed.file.extents.IsLoaded())
        ++(parsed.file.isDirectory ? counts_.folders : counts_.files);
    run_.volume.MarkIfFragmented(parsed.file.extents);

    table_.AddFile(current_, parsed.file, parsed.parent);
    for (const SFile& stream : parsed.streams)
        table_.AddStream(stream, parsed.parent);
    if (parsed.askFileSystem)
        streamsUnknown_.insert(current_);
}

void CNtfsAnalysis::FillFileCollection() {
    FileCollection& collection = run_.volume.GetFileCollection();
    const std::lock_guard lock(collection);
    table_.StartFileCollection(collection);
    collection.EndFilling();
    collection.Dump();
}

// A file has a path only once it is connected, so all that needs one waits until then.
void CNtfsAnalysis::PublishConnectedRecords() {
    FragmentedFiles rows;
    for (const Index number : table_.TakeConnected()) {
        ProcessConnectedRecord(number, rows);
        ++counts_.published;
    }
    counts_.rows += rows.size();
    if (!rows.empty())
        run_.volume.UpdateFragmentedFiles(std::move(rows));
    lastPublication_ = ::GetTickCount();
}

void CNtfsAnalysis::ProcessConnectedRecord(Index number, FragmentedFiles& rows) {
    const NtfsAnalysisRecord& record = table_[number];
    if (!record.extentsLoaded)
        AskFileSystem(number);
    if (!record.extentsLoaded)
        return;

    if (record.parent == CRecordTable::kRoot && IsPagingOrHibernationFile(PathOf(number), run_.volume))
        run_.volume.SetSpecialFileFragments(ToLower(PathOf(number)), table_.GetFile(number).extents);

    if (number >= kFirstUserRecord && run_.BelongsInList(record.extentCount, record.isDirectory) && !record.IsStream())
        rows.push_back(MakeRow(PathOf(number), table_.GetFile(number)));
}

void CNtfsAnalysis::AskFileSystem(Index number) {
    const std::wstring path = PathOf(number);
    SFile file = table_.GetFile(number);
    CAnalysis::GetFileFragmentsAndSize(file, path, run_.volume);
    table_.SetContents(number, file);

    if (streamsUnknown_.erase(number) == 0)
        return;
    const Index folder = number == CRecordTable::kRoot ? number : table_[number].parent;
    for (const std::wstring& stream : CAnalysis::GetFileStreamsFromFileSystem(path))
        table_.AddStream({.name = file.name + L':' + stream}, folder);
}

std::wstring CNtfsAnalysis::PathOf(Index number) const {
    return GetDrivePath(run_.volume.GetLetter()) + table_.BuildRecordPath(number);
}

bool LoadUsableMft(CNtfs& mft) {
    constexpr const char* kLogFunction = "CAnalysis::AnalyzeNtfsVolume";
    if (!mft.LoadMft())
        return false;
    if (mft.GetMftRecordCount() <= UINT32_MAX)
        return true;
    LOG(1, L"Too many file records in Mft: %I64d", mft.GetMftRecordCount());
    return false;
}

}  // namespace

bool CAnalysis::AnalyzeNtfsVolume(SAnalysisRun& run) {
    run.Report(EOperationState::Started);
    CNtfs mft(run.volume);
    if (!LoadUsableMft(mft)) {
        run.Report(EOperationState::Failed);
        return false;
    }
    return CNtfsAnalysis(run, mft).Run();
}
