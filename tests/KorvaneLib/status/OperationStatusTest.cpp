#include "KorvaneLib/status/OperationStatus.h"

#include "tests/support/Test.h"

using enum EOperationState;
using Type = EOperationType;

TEST_CASE("a record words its state and its result") {
    const struct {
        OperationStatus status;
        std::wstring text, result;  // an empty result is the text again
        bool hasDetails = false;
    } cases[] = {
        {{Type::None, Failed}, L"Ready"},
        {{Type::Analysis, None}, {}, L"Ready"},
        {{Type::FileList, Started}, L"Building File List Started"},
        {{Type::Defrag, 0.456, L"a.txt"}, L"Defragmenting (46%)"},
        {{Type::FreeSpaceDefrag, Paused}, L"Freespace Defrag Paused"},
        {{Type::QuickDefrag, FailedByException}, L"Quick Defrag Failed"},
        {{Type::Search, Aborted}, L"Search Aborted"},
        {{Type::DiskCleanup, Resumed}, L"Disk Cleanup Resumed"},
        {{static_cast<Type>(6), 0.5}, {}},
        {{Type::Defrag, Finished}, L"Defrag Complete"},
        {{Type::Defrag, Finished, EResultDetail::SomeFilesNotDefragmented},
         L"Defrag Complete",
         L"Defrag Complete\r\nSome files were not defragmented.",
         true},
        {{Type::Defrag, Aborted, EResultDetail::NoFilesDefragmented},
         L"Defrag Aborted",
         L"Defrag Aborted\r\nNo files were defragmented.",
         true},
        {{Type::Verification, 0.5}, {}},
        {{Type::Verification, Finished},
         L"Verify Complete",
         L"Verify Complete.\nNo major problems were detected.",
         true},
        {{Type::Verification, Failed},
         L"Verify Failed",
         L"Verify drive was unable to complete successfully.\nRun CHKDSK /F command to correct volume errors."},
    };
    for (const auto& c : cases) {
        CAPTURE(c.text);
        CHECK(c.status.GetText() == c.text);
        CHECK(c.status.GetResultText() == (c.result.empty() ? c.text : c.result));
        CHECK(c.status.HasResultDetails() == c.hasDetails);
    }
}

TEST_CASE("a message is passed on as it is, per cent signs included") {
    CHECK(OperationStatus(Type::Defrag, 0.5, L"D:\\100%s.txt").GetMessage() == std::wstring{L"D:\\100%s.txt"});
}
