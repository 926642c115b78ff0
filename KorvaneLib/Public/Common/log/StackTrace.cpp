#include "KorvaneLib/Public/Common/log/StackTrace.h"

#include <dbghelp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "WinKit/Format.h"
#include "WinKit/Module.h"
#include "WinKit/Text.h"

#define DBGHELP_FUNCTION(name) decltype(::name)* const name = FindFunction<decltype(::name)>(library.Get(), #name)

namespace Logger {
namespace {

constexpr int kMostFrames = 200;

struct SDbgHelp {
    const LibraryHandle library = LoadSystemLibrary(L"dbghelp.dll");
    DBGHELP_FUNCTION(StackWalk64);
    DBGHELP_FUNCTION(SymCleanup);
    DBGHELP_FUNCTION(SymFromAddr);
    DBGHELP_FUNCTION(SymFunctionTableAccess64);
    DBGHELP_FUNCTION(SymGetLineFromAddr64);
    DBGHELP_FUNCTION(SymGetModuleBase64);
    DBGHELP_FUNCTION(SymInitialize);
    DBGHELP_FUNCTION(SymLoadModule64);
    DBGHELP_FUNCTION(SymSetOptions);

    bool IsComplete() const {
        return StackWalk64 && SymCleanup && SymFromAddr && SymFunctionTableAccess64 && SymGetLineFromAddr64 &&
               SymGetModuleBase64 && SymInitialize && SymLoadModule64 && SymSetOptions;
    }
};

ADDRESS64 Flat(DWORD64 address) {
    return {.Offset = address, .Mode = AddrModeFlat};
}

#ifdef _WIN64
constexpr DWORD kMachine = IMAGE_FILE_MACHINE_AMD64;
STACKFRAME64 FirstFrame(const CONTEXT& context) {
    return {.AddrPC = Flat(context.Rip), .AddrFrame = Flat(context.Rbp), .AddrStack = Flat(context.Rsp)};
}
#else
constexpr DWORD kMachine = IMAGE_FILE_MACHINE_I386;
STACKFRAME64 FirstFrame(const CONTEXT& context) {
    return {.AddrPC = Flat(context.Eip), .AddrFrame = Flat(context.Ebp), .AddrStack = Flat(context.Esp)};
}
#endif

// The loader's lists and its heap may be what broke, so modules and stack are read straight from the address space.

const BYTE* Pointer(DWORD64 address) {
    return reinterpret_cast<const BYTE*>(static_cast<UINT_PTR>(address));
}

BOOL CALLBACK ReadMemory(HANDLE, DWORD64 address, void* buffer, DWORD size, DWORD* read) {
    MEMORY_BASIC_INFORMATION region;
    if (!::VirtualQuery(Pointer(address), &region, sizeof region) || region.State != MEM_COMMIT ||
        (region.Protect & (PAGE_NOACCESS | PAGE_GUARD)))
        return FALSE;
    const size_t skipped = Pointer(address) - static_cast<const BYTE*>(region.BaseAddress);
    const DWORD readable = std::min<size_t>(size, region.RegionSize - skipped);
    std::memcpy(buffer, Pointer(address), readable);
    if (read)
        *read = readable;
    return read || readable == size;
}

// Empty when no module begins there.
std::wstring ModulePath(const void* base) {
    wchar_t path[MAX_PATH];
    return {path, base ? ::GetModuleFileNameW(static_cast<HMODULE>(const_cast<void*>(base)), path, MAX_PATH) : 0};
}

// Tells DbgHelp of each module, and describes it.
std::wstring LoadModules(const SDbgHelp& help) {
    std::wstring text;
    MEMORY_BASIC_INFORMATION region;
    for (DWORD64 address = 0; address <= UINTPTR_MAX && ::VirtualQuery(Pointer(address), &region, sizeof region);
         address += region.RegionSize) {
        if (region.Type != MEM_IMAGE || region.AllocationBase != Pointer(address))
            continue;
        const std::wstring path = ModulePath(region.AllocationBase);
        help.SymLoadModule64(::GetCurrentProcess(), nullptr, Narrow(path).c_str(), nullptr, address, 0);
        text += Format(L"Module 0x%I64x: %s\n", address, path);
    }
    return text;
}

std::wstring DescribePlace(DWORD64 address) {
    MEMORY_BASIC_INFORMATION region{};
    ::VirtualQuery(Pointer(address), &region, sizeof region);
    const std::wstring path = ModulePath(region.AllocationBase);
    if (path.empty())
        return Format(L"0x%I64x", address);
    return Format(L"%s+0x%I64x", path.substr(path.rfind(L'\\') + 1),
                  address - reinterpret_cast<UINT_PTR>(region.AllocationBase));
}

std::wstring DescribeFrame(const SDbgHelp& help, DWORD64 address) {
    std::wstring text = L"  at " + DescribePlace(address);

    SYMBOL_INFO_PACKAGE symbol{.si = {.SizeOfStruct = sizeof(SYMBOL_INFO), .MaxNameLen = MAX_SYM_NAME}};
    DWORD64 intoFunction = 0;
    if (help.SymFromAddr(::GetCurrentProcess(), address, &intoFunction, &symbol.si))
        text += Format(L" %S+0x%I64x", static_cast<const char*>(symbol.si.Name), intoFunction);

    IMAGEHLP_LINE64 line{sizeof line};
    DWORD intoLine = 0;
    if (help.SymGetLineFromAddr64(::GetCurrentProcess(), address, &intoLine, &line))
        text += Format(L" (%S:%u)", line.FileName, line.LineNumber);
    return text + L'\n';
}

}  // namespace

std::wstring DescribeStack(CONTEXT context) {
    const SDbgHelp help;
    if (!help.IsComplete())
        return L"No stack trace: dbghelp.dll could not be loaded.\n";
    const HANDLE process = ::GetCurrentProcess();
    help.SymSetOptions(SYMOPT_DEFERRED_LOADS | SYMOPT_FAIL_CRITICAL_ERRORS | SYMOPT_LOAD_LINES | SYMOPT_UNDNAME);
    if (!help.SymInitialize(process, nullptr, FALSE))
        return Format(L"No stack trace: SymInitialize failed with error code %d.\n", ::GetLastError());

    std::wstring text = LoadModules(help);
    STACKFRAME64 frame = FirstFrame(context);
    for (int depth = 0; depth < kMostFrames; ++depth) {
        if (!help.StackWalk64(kMachine, process, ::GetCurrentThread(), &frame, &context, ReadMemory,
                              help.SymFunctionTableAccess64, help.SymGetModuleBase64, nullptr))
            break;
        text += DescribeFrame(help, frame.AddrPC.Offset);
    }
    help.SymCleanup(process);
    return text;
}

}  // namespace Logger
