#include "WinKit/RegKey.h"

#include "tests/support/Test.h"

TEST_CASE("a damaged registry value is read within its bytes or refused") {
    CRegKey key;
    REQUIRE(key.Create(HKEY_CURRENT_USER, L"Software\\RegKeyTest", KEY_ALL_ACCESS) == ERROR_SUCCESS);
    const wchar_t unterminated[] = {L'a', L'b', L'c'};
    key.WriteBytes(L"text", REG_SZ, std::as_bytes(std::span{unterminated}));

    std::wstring text;
    CHECK(key.ReadString(L"text", text) == ERROR_SUCCESS);
    CHECK(text == L"abc");

    DWORD number = 7;
    CHECK(key.ReadDword(L"text", number) == ERROR_INVALID_DATA);
    CHECK(key.ReadDword(L"missing", number) == ERROR_FILE_NOT_FOUND);
    CHECK(number == 7);
}
