#include "core/Rijndael.h"
#include "core/StringCipher.h"

#include <gtest/gtest.h>
#include <mcrypt.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <string>
#include <vector>

using Quorvel::Rijndael;
using Quorvel::StringCipher;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes randomBytes(std::size_t n) {
    Bytes b(n);
    RAND_bytes(b.data(), static_cast<int>(n));
    return b;
}

Bytes fromHex(const std::string& hex) {
    Bytes b;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        b.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return b;
}

// libmcrypt's "rijndael-256" in the given mode; the reference the block cipher is checked against.
Bytes mcryptEncrypt(const Bytes& key, const Bytes& data, const char* mode, Bytes iv = {}) {
    MCRYPT td = mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr, const_cast<char*>(mode), nullptr);
    EXPECT_NE(td, reinterpret_cast<MCRYPT>(MCRYPT_FAILED));
    Bytes k = key, out = data;
    EXPECT_EQ(mcrypt_generic_init(td, k.data(), static_cast<int>(k.size()), iv.empty() ? nullptr : iv.data()), 0);
    mcrypt_generic(td, out.data(), static_cast<int>(out.size()));
    mcrypt_generic_deinit(td);
    mcrypt_module_close(td);
    return out;
}

std::string base64(const Bytes& b) {
    std::string out(4 * ((b.size() + 2) / 3), '\0');
    out.resize(static_cast<std::size_t>(
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), b.data(), static_cast<int>(b.size()))));
    return out;
}

Bytes unbase64(const std::string& s) {
    Bytes out(s.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
    out.resize(static_cast<std::size_t>(n) - (s.ends_with("==") ? 2 : s.ends_with("=") ? 1 : 0));
    return out;
}

} // namespace

TEST(Rijndael, With128BitBlocksIsAes256) {
    // FIPS-197 appendix C.3.
    const Bytes key = fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const Bytes plain = fromHex("00112233445566778899aabbccddeeff");
    Rijndael r(key.data(), 16);
    Bytes out(16), back(16);
    r.EncryptBlock(plain.data(), out.data());
    EXPECT_EQ(out, fromHex("8ea2b7ca516745bfeafc49904b496089"));
    r.DecryptBlock(out.data(), back.data());
    EXPECT_EQ(back, plain);
}

TEST(Rijndael, With256BitBlocksMatchesReference) {
    for (int i = 0; i < 20; ++i) {
        const Bytes key = i == 0 ? Bytes(32, 0) : randomBytes(32);
        const Bytes block = i == 0 ? Bytes(32, 0) : randomBytes(32);
        Rijndael r(key.data(), 32);
        Bytes out(32), back(32);
        r.EncryptBlock(block.data(), out.data());
        ASSERT_EQ(out, mcryptEncrypt(key, block, "ecb")) << "case " << i;
        r.DecryptBlock(out.data(), back.data());
        EXPECT_EQ(back, block);
    }
}

TEST(StringCipher, DecryptsReferenceCipherText) {
    // salt | IV | CBC(PKCS7(text)) built with the reference cipher and OpenSSL's PBKDF2.
    const std::string text = "LTAI-example-access-key/\xE4\xBD\xA0\xE5\xA5\xBD"; // 30 bytes
    const Bytes salt = randomBytes(32), iv = randomBytes(32);
    Bytes key(32);
    PKCS5_PBKDF2_HMAC("123456", 6, salt.data(), 32, 1000, EVP_sha1(), 32, key.data());
    Bytes padded(text.begin(), text.end());
    padded.insert(padded.end(), 2, 2);
    Bytes blob = salt;
    blob.insert(blob.end(), iv.begin(), iv.end());
    const Bytes ct = mcryptEncrypt(key, padded, "cbc", iv);
    blob.insert(blob.end(), ct.begin(), ct.end());
    EXPECT_EQ(StringCipher::Decrypt(base64(blob), "123456"), text);
}

TEST(StringCipher, RoundTripsAndSizes) {
    struct Case {
        std::string text;
        std::size_t base64Len;
    };
    const Case cases[] = {
        {"", 128},
        {std::string(31, 'a'), 128},
        {std::string(32, 'b'), 172},  // a full block gets a whole block of padding
        {"Grüße, 世界 🎬", 128},       // non-ASCII through UTF-8 (20 bytes)
        {std::string(100, 'x'), 256}, // four blocks
    };
    for (const Case& c : cases) {
        const std::string enc = StringCipher::Encrypt(c.text, "654321");
        EXPECT_EQ(enc.size(), c.base64Len) << c.text;
        EXPECT_EQ(StringCipher::Decrypt(enc, "654321"), c.text);
        const std::string again = StringCipher::Encrypt(c.text, "654321");
        EXPECT_NE(enc, again) << "fresh salt and IV each time";
        EXPECT_EQ(StringCipher::Decrypt(again, "654321"), c.text);
    }
    // The layout: salt and IV come first, in the clear.
    const Bytes raw = unbase64(StringCipher::Encrypt("abc", "p"));
    EXPECT_EQ(raw.size(), 96u);
}

TEST(StringCipher, WrongPassPhraseDecryptsNothing) {
    for (int i = 0; i < 40; ++i) {
        const std::string enc = StringCipher::Encrypt("secret value " + std::to_string(i), "123456");
        EXPECT_EQ(StringCipher::Decrypt(enc, "123457"), std::nullopt);
        EXPECT_EQ(StringCipher::Decrypt(enc, ""), std::nullopt);
    }
}

TEST(StringCipher, MalformedInputIsRefused) {
    const std::string good = StringCipher::Encrypt("hello", "pw");
    const std::string cases[] = {
        "",                                            // empty
        "not base64!!",                                // bad alphabet
        good.substr(0, 127),                           // not a multiple of four
        base64(randomBytes(64)),                       // header only, no block
        base64(randomBytes(64 + 31)),                  // not whole blocks
        good.substr(0, 84) + "====" + good.substr(88), // padding in the middle
    };
    for (const std::string& c : cases) EXPECT_EQ(StringCipher::Decrypt(c, "pw"), std::nullopt) << c;
    // A changed cipher block breaks the padding.
    Bytes raw = unbase64(good);
    raw.back() ^= 0x5a;
    EXPECT_EQ(StringCipher::Decrypt(base64(raw), "pw"), std::nullopt);
}
