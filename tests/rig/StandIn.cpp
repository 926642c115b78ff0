#include "tests/rig/StandIn.h"

#include "WinKit/Handle.h"
#include "WinKit/Text.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace Rig {
namespace {

FileHandle OpenNote(const std::wstring& name, DWORD access, DWORD disposition) {
    return FileHandle{::CreateFileW((kRigFolder + name).c_str(), access, kShareAll, nullptr, disposition, 0, nullptr)};
}

std::optional<std::wstring> ReadNote(const std::wstring& name) {
    const FileHandle file = OpenNote(name, GENERIC_READ, OPEN_EXISTING);
    if (!file)
        return std::nullopt;
    std::string text(::GetFileSize(file.Get(), nullptr), '\0');
    DWORD read = 0;
    ::ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    return Widen({text.data(), read}, CP_UTF8);
}

void Write(HANDLE file, const std::wstring& text) {
    const std::string bytes = Narrow(text, CP_UTF8);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

std::optional<std::wstring> Switch(const std::wstring& name) {
    return ReadNote(name + L".switch");
}

void SetSwitch(const std::wstring& name, const std::wstring& value) {
    Write(OpenNote(name + L".switch", GENERIC_WRITE, CREATE_ALWAYS).Get(), value);
}

void Record(const std::wstring& call) {
    Write(OpenNote(L"calls", FILE_APPEND_DATA, OPEN_ALWAYS).Get(), call + L'\n');
}

std::vector<std::wstring> RecordedCalls() {
    return Split(ReadNote(L"calls").value_or(std::wstring()), L'\n', EEmptyPieces::Skip);
}

void Complain(const std::wstring& text) {
    Write(::GetStdHandle(STD_ERROR_HANDLE), L"rig: " + text + L'\n');
}

// A function that is looked up at run time is stood in for like one that is imported.
STAND_IN(FARPROC, GetProcAddress, (HMODULE library, const char* name)) {
    const FARPROC standIn =
        library && !IS_INTRESOURCE(name) ? ::GetProcAddress(reinterpret_cast<HMODULE>(&__ImageBase), name) : nullptr;
    return standIn ? standIn : ::GetProcAddress(library, name);
}

}  // namespace Rig
