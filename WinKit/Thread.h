#pragma once

#include <functional>

#include "WinKit/Handle.h"

// Runs body on a new thread; the caller owns the handle and decides whether to wait for it.
KernelHandle StartThread(std::function<void()> body);

// A thread that is waited for when its owner goes, so that it may use the members declared before it.
class CThread {
public:
    explicit CThread(std::function<void()> body) : handle_(StartThread(std::move(body))) {}
    ~CThread() { Join(); }

    HANDLE Get() const { return handle_.Get(); }
    void Join() const { ::WaitForSingleObject(Get(), INFINITE); }

private:
    KernelHandle handle_;
};
