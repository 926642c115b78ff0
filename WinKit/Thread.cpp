#include "WinKit/Thread.h"

#include <process.h>

#include <memory>

#include "WinKit/Error.h"

namespace {

using Body = std::function<void()>;

unsigned __stdcall RunBody(void* argument) {
    const std::unique_ptr<Body> body{static_cast<Body*>(argument)};
    (*body)();
    return 0;
}

}  // namespace

KernelHandle StartThread(Body body) {
    auto argument = std::make_unique<Body>(std::move(body));
    KernelHandle thread{reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, RunBody, argument.get(), 0, nullptr))};
    ThrowLastErrorIf(!thread);
    static_cast<void>(argument.release());  // The thread owns it now.
    return thread;
}
