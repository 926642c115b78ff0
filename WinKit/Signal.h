#pragma once

#include <boost/signals2/connection.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

using Connection = boost::signals2::connection;
using ScopedConnection = boost::signals2::scoped_connection;

// The connections of one receiver; declared as its last member, they end before anything that the slots use.
// Disconnecting doesn't wait for a slot that another thread is running: stop such senders first.
class CConnections {
public:
    void operator+=(const Connection& connection) { connections_.emplace_back(connection); }
    void Clear() { connections_.clear(); }

private:
    std::vector<ScopedConnection> connections_;
};

// Every signal is the same Boost signal underneath, which takes seconds to compile for each signature.
class CUntypedSignal {
public:
    CUntypedSignal();
    ~CUntypedSignal();

    Connection Connect(std::optional<int> group, std::function<void(const void*)> slot);
    void Raise(const void* arguments) const;
    void DisconnectAll();

private:
    struct SSlots;
    std::unique_ptr<SSlots> slots_;
};

// Calls its slots on the thread that raises it: those with a group first, lowest group first, then the others in the
// order in which they were connected. Any thread may connect, disconnect or raise.
template <typename... Args>
class Signal {
public:
    using Slot = std::function<void(const Args&...)>;

    Connection Connect(Slot slot) { return signal_.Connect(std::nullopt, Unpacking(std::move(slot))); }
    Connection Connect(int group, Slot slot) { return signal_.Connect(group, Unpacking(std::move(slot))); }

    void operator()(const Args&... args) const {
        const Packed packed{args...};
        signal_.Raise(&packed);
    }

    void DisconnectAll() { signal_.DisconnectAll(); }

private:
    using Packed = std::tuple<const Args&...>;

    static auto Unpacking(Slot slot) {
        return [slot = std::move(slot)](const void* packed) { std::apply(slot, *static_cast<const Packed*>(packed)); };
    }

    CUntypedSignal signal_;
};
