#include "KorvaneLib/Public/Common/log/StackTrace.h"

#include <dbghelp.h>

#include "WinKit/Format.h"
#include "WinKit/Module.h"

#define DBGHELP_FUNCTION(name) decltype(::name)* const name = FindFunction<decltype(::name)>(library.Get(), #name)

namespace Logger {
namespace {

constexpr int kMostFrames = 200;

struct SDbgHelp {
    const LibraryHandle library = LoadSystemLibrary(L"dbghelp.dll");
    DBGHELP_FUNCTION(EnumerateLoadedModules64);
    DBGHELP_FUNCTION(StackWalk64);
    DBGHELP_FUNCTION(SymCleanup);
    DBGHELP_FUNCTION(SymFromAddr);
    DBGHELP_FUNCTION(SymFunctionTableAccess64);
    DBGHELP_FUNCTION(SymGetLineFromAddr64);
    DBGHELP_FUNCTION(SymGetModuleBase64);
    DBGHELP_FUNCTION(SymInitialize);
    DBGHELP_FUNCTION(SymSetOptions);

    bool IsComplete() const {
        return EnumerateLoadedModules64 && StackWalk64 && SymCleanup && SymFromAddr && SymFunctionTableAccess64 &&
               SymGetLineFromAddr64 && SymGetModuleBase64 && SymInitialize && SymSetOptions;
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

BOOL CALLBACK AppendModule(const char* path, DWORD64 base, ULONG size, void* text) {
    *static_cast<std::wstring*>(text) += Format(L"Module 0x%I64x, size 0x%x: %S\n", base, size, path);
    return TRUE;
}

std::wstring DescribePlace(const SDbgHelp& help, DWORD64 address) {
    const DWORD64 base = help.SymGetModuleBase64(::GetCurrentProcess(), address);
    wchar_t path[MAX_PATH + 1] = {};
    if (base == 0 || !::GetModuleFileNameW(reinterpret_cast<HMODULE>(static_cast<UINT_PTR>(base)), path, MAX_PATH))
        return Format(L"0x%I64x", address);
    const std::wstring module = path;
    return Format(L"%s+0x%I64x", module.substr(module.rfind(L'\\') + 1), address - base);
}

std::wstring DescribeFrame(const SDbgHelp& help, DWORD64 address) {
    std::wstring text = L"  at " + DescribePlace(help, address);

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
    if (!help.SymInitialize(process, nullptr, TRUE))
        return Format(L"No stack trace: SymInitialize failed with error code %d.\n", ::GetLastError());

    std::wstring text;
    help.EnumerateLoadedModules64(process, AppendModule, &text);
    STACKFRAME64 frame = FirstFrame(context);
    for (int depth = 0; depth < kMostFrames; ++depth) {
        if (!help.StackWalk64(kMachine, process, ::GetCurrentThread(), &frame, &context, nullptr,
                              help.SymFunctionTableAccess64, help.SymGetModuleBase64, nullptr))
            break;
        text += DescribeFrame(help, frame.AddrPC.Offset);
    }
    help.SymCleanup(process);
    return text;
}

}  // namespace Logger
