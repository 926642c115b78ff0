#include "KrNative/check/Md5Calculator.h"

#include "tests/support/Test.h"

TEST_CASE("the digests are those of RFC 1321, however the bytes arrive") {
    const std::pair<std::string_view, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) {
        for (const size_t piece : {7, 100}) {
            Native::CMd5Calculator md5;
            for (size_t start = 0; start < text.size(); start += piece)
                md5.Update(text.substr(start, piece));
            CHECK(md5.GetHexDigest().empty());
            md5.Finalize();
            CHECK(md5.GetHexDigest() == digest);
        }
    }
}
