#include "WinKit/RegKey.h"

#include "tests/support/Test.h"

namespace {

CRegKey CreateTestKey() {
    CRegKey key;
    REQUIRE(key.Create(HKEY_CURRENT_USER, L"Software\\RegKeyTest", KEY_ALL_ACCESS) == ERROR_SUCCESS);
    return key;
}

}  // namespace

TEST_CASE("a damaged registry value is read within its bytes or refused") {
    const CRegKey key = CreateTestKey();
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

TEST_CASE("a string is read from either string type, unexpanded, and from no other type") {
    const CRegKey key = CreateTestKey();
    const wchar_t stored[] = L"%SystemRoot%\\x";
    const struct {
        DWORD type;
        LSTATUS status;
        const wchar_t* text;
    } cases[] = {
        {REG_SZ, ERROR_SUCCESS, stored},
        {REG_EXPAND_SZ, ERROR_SUCCESS, stored},
        {REG_MULTI_SZ, ERROR_INVALID_DATA, L"kept"},
        {REG_BINARY, ERROR_INVALID_DATA, L"kept"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.type);
        REQUIRE(key.WriteBytes(L"typed", c.type, std::as_bytes(std::span{stored})) == ERROR_SUCCESS);
        std::wstring text = L"kept";
        CHECK(key.ReadString(L"typed", text) == c.status);
        CHECK(text == c.text);
    }
}
