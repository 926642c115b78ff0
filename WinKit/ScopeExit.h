#pragma once

#include <utility>

// Runs an action when the scope is left, however that happens.
template <typename Action>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    ~ScopeExit() {
        if (armed_)
            action_();
    }

    void Dismiss() { armed_ = false; }

private:
    Action action_;
    bool armed_ = true;
};
