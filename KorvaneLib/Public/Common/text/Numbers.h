#pragma once

#include <cstdint>
#include <string>

enum class EByteScale { Bytes, LargestUnit };
enum class EUnitName { Hidden, Shown };

// In the user's locale, as "1.50 KB" or "1,536".
std::wstring FormatByteSize(int64_t bytes, int decimals, EByteScale scale = EByteScale::LargestUnit,
                            EUnitName unitName = EUnitName::Shown);

// In the user's locale, with one decimal.
std::wstring FormatNumber(double value);

// Reads a leading decimal number, 0 when there is none. The two ends of int's range, which is also what an overflow
// gives, throw Exceptions::ValueOutOfRangeException<int>.
int StringToInt(const std::wstring& text);
