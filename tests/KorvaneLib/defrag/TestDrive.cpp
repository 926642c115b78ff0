#include "tests/KorvaneLib/defrag/TestDrive.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "KorvaneLib/analysis/Analysis.h"
#include "KorvaneLib/defrag/move/FileLeftInPieces.h"
#include "WinKit/Error.h"
#include "tests/support/Test.h"

namespace {

// A run that goes on for ever fails its test instead of hanging it.
constexpr int64_t kMostCalls = 2'000'000;

template <typename Run>
HRESULT OutcomeOf(Run run, std::wstring& fileLeftInPieces) {
    try {
        return run() ? S_OK : S_FALSE;
    } catch (const CFileLeftInPieces& exception) {
        fileLeftInPieces = exception.Path();
        return exception.Result();
    } catch (const CAtlException& exception) {
        return exception.Result();
    }
}

}  // namespace

CTestDrive::CTestDrive(Rig::SLayout driveLayout) : layout(std::move(driveLayout)), volume(VolumeToDefragment(L'D')) {
    REQUIRE(CAnalysis::AnalyzeVolume(volume, EOperationType::FileList, context, true));
    parameters.selectedTypesOnly = true;
    AddLargeFileType(parameters, L"*.iso", -1);
    parameters.excludedTypes.push_back({.mask = L"*.keep"});

    connections_ += volume->StatusChangedSignal.Connect([this](const StatusPtr& status) { reports.push_back(status); });
    connections_ += volume->MoveFinishedSignal.Connect([this](int32_t) { --movesUnderWay; });
    connections_ += volume->MoveStartedSignal.Connect([this](const SClusterMove&) {
        if (drive.Calls(Rig::ECall::Any) > kMostCalls)
            throw std::runtime_error("the run does not end");
        ++movesUnderWay;
    });
}

HRESULT CTestDrive::Run(EMethod method) {
    return OutcomeOf([&] { return RunMethod(method, volume, context, parameters); }, fileLeftInPieces);
}

HRESULT CTestDrive::RunOn(std::vector<std::wstring> paths, int32_t depth) {
    return OutcomeOf(
        [&] {
            return CDefragmentation::DefragFiles(volume, std::make_shared<std::vector<std::wstring>>(paths), depth,
                                                 CDefragmentation::EWow64Redirection::Keep, context);
        },
        fileLeftInPieces);
}

std::string CTestDrive::Describe() const {
    std::string text;
    for (const Rig::SFileLayout& file : layout.files)
        text += (text.empty() ? "" : ", ") + Narrow(file.path) + " " + drive.Describe(file.path);
    return text;
}

std::string CTestDrive::MovedFiles() const {
    std::string text;
    for (const Rig::SMove& move : drive.Moves())
        text += (text.empty() ? "" : " ") + Narrow(move.path);
    return text;
}

void CTestDrive::StopBefore(Rig::ECall kind, int nth) {
    drive.BeforeCall([this, kind, nth](Rig::ECall call) mutable {
        if ((kind == Rig::ECall::Any || call == kind) && --nth == 0)
            context.Stop();
    });
}

int CTestDrive::CountReports(EOperationType type, EOperationState state) const {
    return static_cast<int>(std::ranges::count_if(reports, [&](const StatusPtr& status) {
        return status->GetOperationType() == type && status->GetState() == state;
    }));
}
