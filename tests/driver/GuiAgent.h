#pragma once

#include <windows.h>

#include <cstdint>

#ifdef GuiAgent_EXPORTS
#define AGENT_API extern "C" __declspec(dllexport)
#else
#define AGENT_API extern "C" __declspec(dllimport)
#endif

// A call of any exported function, as tests/harness/remote.py lays it out. The buffers that it refers to follow it.
struct SCall {
    static constexpr size_t kMaxArguments = 12;
    static constexpr size_t kMaxSize = 1 << 20;

    uint64_t window;  // The call is made on this window's thread; for 0, in the driver.
    uint64_t done;
    int64_t result;
    char library[32];
    char function[64];
    uint32_t argumentCount;
    uint32_t pointerCount;
    uint64_t arguments[kMaxArguments];
    uint32_t pointers[16];  // The offsets of the values that are offsets themselves, and must become addresses.
};

// The one call that all processes share.
AGENT_API SCall& SharedCall();
AGENT_API void MakeSharedCall();
