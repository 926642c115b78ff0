#pragma once

// How many times the tool can be asked to overwrite a file.
constexpr int kMinPasses = 1;
constexpr int kMaxPasses = 10;
