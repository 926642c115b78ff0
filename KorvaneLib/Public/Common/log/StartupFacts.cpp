#include "KorvaneLib/Public/Common/log/StartupFacts.h"

#include <vector>

#include "KorvaneLib/Public/Common/log/HostLogger.h"
#include "WinKit/Format.h"
#include "WinKit/Module.h"

// The logger is still being made, so LOG can't reach it yet.
#define LOG_FACT(function, ...) logger.WriteLine({function, __LINE__, 0}, Format(__VA_ARGS__))

namespace Logger {
namespace {

constexpr char kApplicationInfo[] = "Logger::HostLogger::LogApplicationInfo";
constexpr char kSystemInfo[] = "Logger::HostLogger::LogSystemInfo";

struct SVersionRecord {
    const wchar_t* failedCall = nullptr;
    DWORD error = ::GetLastError();
    VS_FIXEDFILEINFO fixed{};
};

SVersionRecord ReadVersionRecord() {
    const std::wstring path = GetModuleFilePath();
    std::vector<BYTE> block(::GetFileVersionInfoSizeW(path.c_str(), nullptr));
    if (block.empty())
        return {L"GetFileVersionInfoSize"};
    if (!::GetFileVersionInfoW(path.c_str(), 0, block.size(), block.data()))
        return {L"GetFileVersionInfo"};
    void* root = nullptr;
    UINT size = 0;
    if (!::VerQueryValueW(block.data(), L"\\", &root, &size) || size < sizeof(VS_FIXEDFILEINFO))
        return {L"VerQueryValue"};
    return {.fixed = *static_cast<const VS_FIXEDFILEINFO*>(root)};
}

std::wstring Dotted(DWORD high, DWORD low) {
    return Format(L"%d.%d.%d.%d", HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low));
}

void LogVersionRecord(HostLogger& logger) {
    const auto [failedCall, error, fixed] = ReadVersionRecord();
    if (failedCall) {
        LOG_FACT(kApplicationInfo, L"%s failed with error code %d.", failedCall, error);
        return;
    }
    const DWORD flags = fixed.dwFileFlags & fixed.dwFileFlagsMask;
    LOG_FACT(kApplicationInfo, L"FileVersion: %s", Dotted(fixed.dwFileVersionMS, fixed.dwFileVersionLS));
    LOG_FACT(kApplicationInfo, L"ProductVersion: %s", Dotted(fixed.dwProductVersionMS, fixed.dwProductVersionLS));
    LOG_FACT(kApplicationInfo, L"Flags: 0x%08x, OS: 0x%08x, Type: 0x%08x, Subtype: 0x%08x", flags, fixed.dwFileOS,
             fixed.dwFileType, fixed.dwFileSubtype);
    LOG_FACT(kApplicationInfo, L"Flags description: %s%s", flags & VS_FF_DEBUG ? L"Debug" : L"Release",
             flags & VS_FF_PRERELEASE ? L", Development version" : L"");
}

void LogNames(HostLogger& logger) {
    wchar_t computer[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    ::GetComputerNameExW(ComputerNameDnsFullyQualified, computer, &size);
    LOG_FACT(kSystemInfo, L"Computer name: %s\n", computer);

    wchar_t user[MAX_PATH] = {};
    size = MAX_PATH;
    ::GetUserNameW(user, &size);
    LOG_FACT(kSystemInfo, L"User name: %s\n", user);
}

void LogProcessors(HostLogger& logger) {
    SYSTEM_INFO system;
    ::GetSystemInfo(&system);
    LOG_FACT(kSystemInfo, L"OEM ID: %u\n", system.dwOemId);
    LOG_FACT(kSystemInfo, L"Number of processors: %u\n", system.dwNumberOfProcessors);
    LOG_FACT(kSystemInfo, L"Page size: %u\n", system.dwPageSize);
    LOG_FACT(kSystemInfo, L"Processor type: %u\n", system.dwProcessorType);
    LOG_FACT(kSystemInfo, L"Minimum application address: %Ix\n", system.lpMinimumApplicationAddress);
    LOG_FACT(kSystemInfo, L"Maximum application address: %Ix\n", system.lpMaximumApplicationAddress);
    LOG_FACT(kSystemInfo, L"Active processor mask: %Iu\n", system.dwActiveProcessorMask);
}

void LogDisplays(HostLogger& logger) {
    const auto metric = ::GetSystemMetrics;
    LOG_FACT(kSystemInfo, L"Clean boot: %d", metric(SM_CLEANBOOT));
    LOG_FACT(kSystemInfo, L"Monitors: %d, Display: %dx%d, Virtual: %dx%d %dx%d", metric(SM_CMONITORS),
             metric(SM_CXSCREEN), metric(SM_CYSCREEN), metric(SM_XVIRTUALSCREEN), metric(SM_YVIRTUALSCREEN),
             metric(SM_CXVIRTUALSCREEN), metric(SM_CYVIRTUALSCREEN));
}

void LogWindowsVersion(HostLogger& logger) {
    OSVERSIONINFOEXW version{sizeof version};
    if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) {
        LOG_FACT(kSystemInfo, L"GetVersionEx failed with error code %d.", ::GetLastError());
        return;
    }
    LOG_FACT(kSystemInfo, L"Major: 0x%08x, Minor: 0x%08x, Build: %d, PlatformId: 0x%08x", version.dwMajorVersion,
             version.dwMinorVersion, version.dwBuildNumber, version.dwPlatformId);
    LOG_FACT(kSystemInfo, L"SPMajor: 0x%04x, SPMinor: 0x%04x, CSDVersion: \"%s\"", version.wServicePackMajor,
             version.wServicePackMinor, version.szCSDVersion);
    LOG_FACT(kSystemInfo, L"SuiteMask: 0x%08x, ProductType: 0x%08x", version.wSuiteMask, version.wProductType);
}

void LogMemory(HostLogger& logger) {
    MEMORYSTATUSEX memory{sizeof memory};
    if (!::GlobalMemoryStatusEx(&memory)) {
        LOG_FACT(kSystemInfo, L"GlobalMemoryStatusEx failed with error code %d.", ::GetLastError());
        return;
    }
    LOG_FACT(kSystemInfo,
             L"Memory: Load: %d, Physical: %I64d/%I64d, PageFile: %I64d/%I64d, Virtual: %I64d/%I64d, Extended %I64d",
             memory.dwMemoryLoad, memory.ullAvailPhys, memory.ullTotalPhys, memory.ullAvailPageFile,
             memory.ullTotalPageFile, memory.ullAvailVirtual, memory.ullTotalVirtual, memory.ullAvailExtendedVirtual);
}

}  // namespace

std::wstring GetVersionText() {
    const auto [failedCall, error, fixed] = ReadVersionRecord();
    if (failedCall)
        return L"Unknown version";
    return Format(L"%d_%d_%d", HIWORD(fixed.dwFileVersionMS), LOWORD(fixed.dwFileVersionMS),
                  LOWORD(fixed.dwFileVersionLS));
}

void LogApplicationInfo(HostLogger& logger) {
    LOG_FACT(kApplicationInfo, L"%s", GetModuleFilePath());
    LOG_FACT(kApplicationInfo, L"CmdLine: %s", ::GetCommandLineW());
    LOG_FACT(kApplicationInfo, L"Version: %s", GetVersionText());
    LogVersionRecord(logger);
}

void LogSystemInfo(HostLogger& logger) {
    LogNames(logger);
    LogProcessors(logger);
    LogDisplays(logger);
    LogWindowsVersion(logger);
    LogMemory(logger);
}

}  // namespace Logger
