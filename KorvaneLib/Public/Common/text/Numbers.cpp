#include "KorvaneLib/Public/Common/text/Numbers.h"

#include <windows.h>

#include <climits>
#include <cwchar>
#include <iterator>

#include "KorvaneLib/Public/Common/Exceptions.h"
#include "WinKit/Format.h"

namespace {

constexpr int64_t kUnitStep = 1024;
constexpr const wchar_t* kUnitNames[] = {L" B", L" KB", L" MB", L" GB", L" TB", L" PB", L" EB"};

std::wstring LocaleSeparator(LCTYPE type, const wchar_t* fallback) {
    wchar_t separator[8];
    return ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, separator, std::size(separator)) ? separator : fallback;
}

std::wstring Localize(const std::wstring& digits, int decimals, const wchar_t* fallbackThousands) {
    constexpr UINT kSignInFront = 1;
    std::wstring point = LocaleSeparator(LOCALE_SDECIMAL, L".");
    std::wstring thousands = LocaleSeparator(LOCALE_STHOUSAND, fallbackThousands);
    const NUMBERFMTW format{.NumDigits = static_cast<UINT>(decimals),
                            .LeadingZero = TRUE,
                            .Grouping = 3,
                            .lpDecimalSep = point.data(),
                            .lpThousandSep = thousands.data(),
                            .NegativeOrder = kSignInFront};
    wchar_t text[128];
    return ::GetNumberFormatW(LOCALE_USER_DEFAULT, 0, digits.c_str(), &format, text, std::size(text)) ? text : digits;
}

std::wstring Digits(double value) {
    return Format(L"%32.32f", value);
}

}  // namespace

std::wstring FormatByteSize(int64_t bytes, int decimals, EByteScale scale, EUnitName unitName) {
    int64_t whole = bytes;
    int64_t remainder = 0;
    size_t unit = 0;
    for (; scale == EByteScale::LargestUnit && whole >= kUnitStep; ++unit) {
        remainder = whole % kUnitStep;
        whole /= kUnitStep;
    }
    const auto digits =
        unit == 0 ? Format(L"%I64d", bytes) : Digits(whole + static_cast<double>(remainder) / kUnitStep);
    return Localize(digits, decimals, L",") + (unitName == EUnitName::Shown ? kUnitNames[unit] : L"");
}

std::wstring FormatNumber(double value) {
    return Localize(Digits(value), 1, L" ");
}

int StringToInt(const std::wstring& text) {
    const int value = std::wcstol(text.c_str(), nullptr, 10);
    if (value == INT_MAX || value == INT_MIN)
        throw Exceptions::ValueOutOfRangeException<int>(value);
    return value;
}
