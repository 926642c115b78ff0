#include "KorvaneLib/Public/Common/Log.h"

#include "KorvaneLib/Public/Common/log/CrashHandler.h"
#include "KorvaneLib/Public/Common/log/HostLogger.h"
#include "KorvaneLib/Public/Common/log/LogLine.h"
#include "tests/support/Test.h"

TEST_CASE("a function is logged by its class and method") {
    const struct {
        const char* signature;
        std::string name;
    } cases[] = {
        {"CVolume::~CVolume()", "CVolume::~CVolume"},
        {"static const wchar_t* CVolume::Name(int) const", "CVolume::Name"},
        {"std::map<int, std::function<void()> > {anonymous}::CPass::Run()", "CPass::Run"},
        {"CVolume::Reload()::<lambda(int)>", "CVolume::Reload"},
        {"void CList<T>::Sort() [with T = int]", "CList<int>::Sort"},
        {"void CForm<T, N>::Save()::<lambda()> [with T = {anonymous}::CView; int N = 2]",
         "CForm<class CView, 2>::Save"},
        {"void CPair<K, V>::Set() [with K = std::map<int, long int>; V = unsigned int]",
         "CPair<class std::map<int, long int>, unsigned int>::Set"},
        {"wmain", "wmain"},
        // A name that the caller gives is kept whole, so that the instances of a template can be told apart.
        {"CGeneralFileListForm<class CSearchFilesListViewImpl>::SafeDefragFiles",
         "CGeneralFileListForm<class CSearchFilesListViewImpl>::SafeDefragFiles"},
        {"CWorkerThread<>::Shutdown", "CWorkerThread<>::Shutdown"},
    };
    for (const auto& c : cases)
        CHECK(Logger::FunctionName(c.signature) == c.name);
}

namespace StepOfALargerFunction {
namespace {
constexpr const char* kLogFunction = "CPass::Run";
const char* NameLogged() {
    return LOG_FUNCTION_NAME;
}
}  // namespace
}  // namespace StepOfALargerFunction

namespace {
const char* NameLogged() {
    return LOG_FUNCTION_NAME;
}
}  // namespace

TEST_CASE("a helper logs under the name that its scope gives, and else under its own") {
    CHECK(Logger::FunctionName(StepOfALargerFunction::NameLogged()) == "CPass::Run");
    CHECK(Logger::FunctionName(NameLogged()) == "NameLogged");
}

TEST_CASE("a line has time, thread, level and place, and ends in exactly one line break") {
    const SYSTEMTIME time{2010, 11, 0, 9, 8, 5, 7, 250};
    const std::string head = "[2010-11-09] [08:05:07.250] 001a2 1 CVolume::Open#42 ";
    CHECK(Logger::FormatLine(time, 0x1a2, {"CVolume::Open", 42, 1}, L"100%s") == head + "100%s\r\n");
    CHECK(Logger::FormatLine(time, 0x1a2, {"CVolume::Open", 42, 1}, L"a\nb\n") == head + "a\r\nb\r\n");
}

TEST_CASE("a line of a message that names a path of thousands of characters keeps its start and its end") {
    const SYSTEMTIME time{2010, 11, 0, 9, 8, 5, 7, 250};
    const std::string head = "[2010-11-09] [08:05:07.250] 001a2 1 CVolume::Open#42 ";
    std::wstring path = L"D:";
    for (int level = 0; level < 3000; ++level)
        path += L"\\L" + std::to_wstring(level);
    const std::wstring message = L"Analyzing file " + path + L" (hr=0x00000005)\nshort";
    const std::string line = Logger::FormatLine(time, 0x1a2, {"CVolume::Open", 42, 1}, message);
    CHECK(line.size() == head.size() + 1024 + 2 + 5 + 2);
    CHECK(line.starts_with(head + "Analyzing file D:\\L0\\L1\\"));
    CHECK(line.find(" ... ") != std::string::npos);
    CHECK(line.ends_with("\\L2999 (hr=0x00000005)\r\nshort\r\n"));
    const std::wstring exact(1024, L'x');
    CHECK(Logger::FormatLine(time, 0x1a2, {"CVolume::Open", 42, 1}, exact) == head + std::string(1024, 'x') + "\r\n");
}

TEST_CASE("logging keeps the last error, and builds no message that goes nowhere") {
    int evaluated = 0;
    const auto spoilLastError = [&] {
        ::SetLastError(ERROR_DISK_FULL);
        return ++evaluated;
    };
    ::SetLastError(ERROR_ACCESS_DENIED);
    {
        LOG_SCOPE();
        LOG(1, L"%d", spoilLastError());
        LOG(2, L"%d", spoilLastError());
    }
    const DWORD error = ::GetLastError();
    CHECK(error == ERROR_ACCESS_DENIED);
    CHECK(evaluated == 1);
}

TEST_CASE("a nested exception is described inside the one that holds it") {
    EXCEPTION_RECORD inner{0xc0000094, 1, nullptr, reinterpret_cast<void*>(0x20)};
    const EXCEPTION_RECORD outer{0xc0000005, 0, &inner, reinterpret_cast<void*>(0x1000), 2, {0, 0x10}};
    CHECK(Logger::DescribeException(&outer) ==
          std::wstring{L"(Code: 0xc0000005, Address:0x1000, Flags:0x0, Param1:0x0, Param2:0x10, "
                       L"(Code: 0xc0000094, Address:0x20, Flags:0x1))"});
}

TEST_CASE("a log writer that doesn't say it runs fails the start with a time-out") {
    const CEvent started{EReset::Manual};
    HRESULT result = S_OK;
    try {
        Logger::AwaitStart(started, 0);
    } catch (const CAtlException& error) {
        result = error.Result();
    }
    CHECK(result == HRESULT(0x800705B4));
    started.Set();
    CHECK_NOTHROW(Logger::AwaitStart(started, 0));
}
