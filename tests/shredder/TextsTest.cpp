#include "shredder/settings/Texts.h"

#include "shredder/files/FileFacts.h"
#include "tests/support/Test.h"

using namespace std::literals;

TEST_CASE("a text comes from the chosen language, else from English") {
    SetLanguageTexts(
        CTextList(" 22010 = Schreddern \r\n22010=second\r\n22011=\r\nno id\n10014=Save & exit\r22016=%s2 on %s = %s"),
        CTextList("22010=Shredding\n22011=Done\n"));
    CHECK(GetLangText(EText::Shredding) == L"Schreddern"s);
    CHECK(GetLangText(EText::Done) == L"Done"s);
    CHECK(GetLangText(EText::Help) == L""s);
    CHECK(GetLangText(EText::Wiping, L"C:\\", L"two") == L"two on C:\\ = C:\\"s);
    CHECK(GetLangText(EText::Close) == L"Save && exit"s);
    CHECK(GetPlainLangText(EText::Close) == L"Save & exit"s);
}

TEST_CASE("a byte-order mark tells a language file's encoding") {
    CHECK(CTextList("\xEF\xBB\xBF"
                    "10004=\xC4\x81")
              .Find(EText::Help) == L"\u0101"s);
    const std::wstring utf16 = L"\uFEFF10004=\u0101";
    CHECK(CTextList({reinterpret_cast<const char*>(utf16.data()), 2 * utf16.size()}).Find(EText::Help) == L"\u0101"s);
}

TEST_CASE("sizes change their unit at each power of 1,024") {
    const struct {
        int64_t size;
        std::wstring text;
    } cases[] = {{1023, L"1023 Byte"},  {1024, L"1.00 KB"},       {1048575, L"1,024.00 KB"},
                 {1048576, L"1.00 MB"}, {5368709120, L"5.00 GB"}, {int64_t{3} << 40, L"3,072.00 GB"}};
    for (const auto& c : cases)
        CHECK(FormatSize(c.size) == c.text);
}
