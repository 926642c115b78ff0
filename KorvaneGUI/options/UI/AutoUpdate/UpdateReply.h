#pragma once

#include <string>
#include <string_view>

// The server's answer, as in "$$$|1|1.20.310|$$$": the flag is "0" when there is nothing newer.
struct SUpdateReply {
    static constexpr size_t kMostBytes = 127;

    bool isUpdateAvailable = false;
    std::wstring newVersion;
};

// Throws std::logic_error for anything else, such as a proxy's error page.
SUpdateReply ParseUpdateReply(std::string_view text);
