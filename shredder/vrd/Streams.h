#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct SNamedStream {
    std::wstring suffix;  // What follows the file's path, as in ":notes:$DATA".
    uint64_t size = 0;
};

// The named streams of a file or folder; none on a file system without them. Throws SFailure.
std::vector<SNamedStream> ListNamedStreams(const std::wstring& path);

// Reads the FILE_STREAM_INFORMATION records of the system's answer.
std::vector<SNamedStream> ParseNamedStreams(std::span<const std::byte> records);
