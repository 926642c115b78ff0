#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KorvaneLib/status/ExecutionContext.h"
#include "KorvaneLib/status/Status.h"
#include "WinKit/Signal.h"
#include "tests/KorvaneLib/defrag/Methods.h"
#include "tests/rig/MemoryDrive.h"

// An analysed memory drive D:, on which "*.iso" files are large and "*.keep" files are excluded.
class CTestDrive {
public:
    explicit CTestDrive(Rig::SLayout layout);

    // S_OK when the run finished, S_FALSE when it returned false, or else what it threw.
    HRESULT Run(EMethod method);
    HRESULT RunOn(std::vector<std::wstring> paths, int32_t depth);

    // As in "a 0+10, b 10+5 30+5".
    std::string Describe() const;
    // The names of the files in the order of their moves, as in "a b a".
    std::string MovedFiles() const;

    // Stops the run just before that call from now on.
    void StopBefore(Rig::ECall kind, int nth);
    int CountReports(EOperationType type, EOperationState state) const;

    const Rig::SLayout layout;
    const Rig::CMemoryDrive drive{L'D', layout};
    const std::shared_ptr<CVolume> volume;
    _SExecutionContext context;
    SAdditionalDefragParameters parameters;
    std::vector<StatusPtr> reports;
    int movesUnderWay = 0;
    // The file that a run ended on, since it was left in more pieces than it had.
    std::wstring fileLeftInPieces;

private:
    CConnections connections_;
};
