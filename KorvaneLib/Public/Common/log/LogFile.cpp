#include "KorvaneLib/Public/Common/log/LogFile.h"

#include "KorvaneLib/Public/Common/log/StartupFacts.h"
#include "WinKit/Format.h"
#include "WinKit/FullPath.h"
#include "WinKit/Module.h"

namespace Logger {
namespace {

constexpr int kMostNumberedNames = 1000;

std::wstring BaseName() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return Format(L"%s.[%s][%04u-%02u-%02u_%02u-%02u]", GetModuleFilePath().substr(GetModuleDirectory().size()),
                  GetVersionText(), now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
}

std::wstring TemporaryFolder() {
    wchar_t folder[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, folder);
    return folder;
}

FileHandle CreateUnderFreeName(const std::wstring& base) {
    for (int number = 0; number <= kMostNumberedNames; ++number) {
        const std::wstring path = number == 0 ? base + L".txt" : Format(L"%s.%d.txt", base, number);
        FileHandle file{::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (file) {
            RegisterFileForErrorReporting(GetFullPath(path));
            return file;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    return {};
}

}  // namespace

FileHandle CreateLogFile() {
    const std::wstring name = BaseName();
    for (const std::wstring& folder : {GetModuleDirectory(), std::wstring{}, TemporaryFolder()}) {
        if (FileHandle file = CreateUnderFreeName(folder + name))
            return file;
    }
    return {};
}

void WriteAndFlush(const FileHandle& file, std::string_view bytes) {
    DWORD written = 0;
    ::WriteFile(file.Get(), bytes.data(), bytes.size(), &written, nullptr);
    ::FlushFileBuffers(file.Get());
}

void RegisterFileForErrorReporting(const std::wstring& fullPath) {
    constexpr int kFileTypeOther = 2;
    constexpr DWORD kAnonymousData = 2;
    using WerRegisterFile = HRESULT WINAPI(const wchar_t*, int, DWORD);
    if (const auto registerFile = FindFunction<WerRegisterFile>(::GetModuleHandleW(L"kernel32.dll"), "WerRegisterFile"))
        registerFile(fullPath.c_str(), kFileTypeOther, kAnonymousData);
}

}  // namespace Logger
