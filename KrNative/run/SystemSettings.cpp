#include "KrNative/run/SystemSettings.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "KrNative/system/Handle.h"

namespace Native {
namespace {

constexpr std::wstring_view kCrashControlKey = L"\\Registry\\Machine\\System\\CurrentControlSet\\Control\\CrashControl";
constexpr std::wstring_view kSessionManagerKey =
    L"\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Session Manager";
constexpr std::wstring_view kBootExecute = L"BootExecute";
constexpr std::wstring_view kProgramName = L"krboottime";

// What comes before the data in KEY_VALUE_PARTIAL_INFORMATION.
struct SValueHeader {
    ULONG titleIndex;
    ULONG type;
    ULONG dataSize;
};

void EnableRestorePrivilege() {
    constexpr LUID kRestorePrivilege{18};
    CHandle token;
    ::NtOpenProcessToken(CurrentProcess(), TOKEN_QUERY | TOKEN_QUERY_SOURCE | TOKEN_ADJUST_PRIVILEGES, token.Put());
    TOKEN_PRIVILEGES privileges{1, {{kRestorePrivilege, SE_PRIVILEGE_ENABLED}}};
    ::NtAdjustPrivilegesToken(token.Get(), FALSE, &privileges, 0, nullptr, nullptr);
}

CHandle OpenKey(std::wstring_view path) {
    CHandle key;
    ::NtOpenKey(key.Put(), GENERIC_READ | GENERIC_WRITE, CObjectName(path).Get());
    return key;
}

void WriteValue(const CHandle& key, std::wstring_view name, ULONG type, const void* data, size_t size) {
    UNICODE_STRING counted = Counted(name);
    ::NtSetValueKey(key.Get(), &counted, 0, type, data, size);
}

std::optional<std::wstring> ReadText(const CHandle& key, std::wstring_view name) {
    UNICODE_STRING counted = Counted(name);
    std::vector<char> reply;
    ULONG size = 2048;
    const auto query = [&] {
        reply.resize(size);
        return ::NtQueryValueKey(key.Get(), &counted, EValueInformation::Partial, reply.data(), reply.size(), &size);
    };
    NTSTATUS status = query();
    if (status == kStatusBufferOverflow)
        status = query();
    if (!NT_SUCCESS(status))
        return {};
    const auto* header = reinterpret_cast<const SValueHeader*>(reply.data());
    return std::wstring(reinterpret_cast<const wchar_t*>(header + 1), header->dataSize / sizeof(wchar_t));
}

// Takes and gives the data of a REG_MULTI_SZ.
std::wstring WithoutOwnEntries(std::wstring_view list) {
    std::wstring kept;
    while (!list.empty() && list.front() != L'\0') {
        const std::wstring_view entry = list.substr(0, list.find(L'\0'));
        if (entry.find(kProgramName) == entry.npos)
            kept.append(entry).push_back(L'\0');
        list.remove_prefix(std::min(entry.size() + 1, list.size()));
    }
    return kept.append(kept.empty() ? 2 : 1, L'\0');
}

void RemoveFromBootExecute(const CHandle& sessionManager) {
    if (const auto list = ReadText(sessionManager, kBootExecute)) {
        const std::wstring kept = WithoutOwnEntries(*list);
        WriteValue(sessionManager, kBootExecute, REG_MULTI_SZ, kept.data(), kept.size() * sizeof(wchar_t));
    }
}

}  // namespace

void RestoreSystemSettings(int crashDumpEnabled, int logEvent) {
    EnableRestorePrivilege();
    if (const CHandle key = OpenKey(kCrashControlKey)) {
        WriteValue(key, L"CrashDumpEnabled", REG_DWORD, &crashDumpEnabled, sizeof crashDumpEnabled);
        WriteValue(key, L"LogEvent", REG_DWORD, &logEvent, sizeof logEvent);
    }
    if (const CHandle key = OpenKey(kSessionManagerKey))
        RemoveFromBootExecute(key);
}

}  // namespace Native
