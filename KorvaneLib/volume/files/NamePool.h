#pragma once

#include <deque>
#include <string>
#include <string_view>

// Keeps millions of short names without a heap block for each. A stored name stays where it is while the pool lives.
class CNamePool {
public:
    std::wstring_view Store(std::wstring_view name);

private:
    std::deque<std::wstring> pages_;
};
