#include "KrNative/startup/Runtime.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <string>

namespace Native {
namespace {

HANDLE processHeap;

}  // namespace

void InitializeRuntime(const PEB& environment) {
    // winternl.h has no name for the field ProcessHeap.
    processHeap = environment.Reserved4[1];
}

void EndProcess() {
    ::NtTerminateProcess(CurrentProcess(), kStatusSuccess);
    __builtin_unreachable();
}

}  // namespace Native

void* operator new(size_t size) {
    void* const memory = ::RtlAllocateHeap(Native::processHeap, 0, size);
    if (!memory)
        Native::EndProcess();
    return memory;
}

void operator delete(void* memory) noexcept {
    if (memory)
        ::RtlFreeHeap(Native::processHeap, 0, memory);
}

void operator delete(void* memory, size_t) noexcept {
    operator delete(memory);
}

// Where the containers would throw. The file system completes every move that it has begun, so ending is safe.
namespace std {

void __throw_bad_alloc() {
    Native::EndProcess();
}

void __throw_bad_array_new_length() {
    Native::EndProcess();
}

void __throw_length_error(const char*) {
    Native::EndProcess();
}

void __throw_logic_error(const char*) {
    Native::EndProcess();
}

void __throw_out_of_range_fmt(const char*, ...) {
    Native::EndProcess();
}

}  // namespace std
