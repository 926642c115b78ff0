#pragma once

#include <functional>
#include <utility>

// Hands a call to the window thread, which runs it later. May be used on any thread.
using Dispatcher = std::function<void(std::function<void()>)>;

// A slot for any thread that has `slot` run on the window thread, with copies of the arguments.
template <typename Slot>
auto Dispatched(Dispatcher dispatcher, Slot slot) {
    return [dispatcher = std::move(dispatcher), slot = std::move(slot)](const auto&... arguments) {
        dispatcher([slot, arguments...] { slot(arguments...); });
    };
}
