#include "core/StringCipher.h"

#include "core/Rijndael.h"
#include "engine/log/Log.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace Quorvel {
namespace {

constexpr std::size_t kBytes = StringCipher::Keysize / 8;
using Bytes = std::vector<std::uint8_t>;

bool deriveKey(const std::string& passPhrase, const std::uint8_t* salt, std::uint8_t* key) {
    return PKCS5_PBKDF2_HMAC(passPhrase.data(), static_cast<int>(passPhrase.size()), salt, static_cast<int>(kBytes),
                             StringCipher::DerivationIterations, EVP_sha1(), static_cast<int>(kBytes), key) == 1;
}

std::string toBase64(const Bytes& data) {
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                                  static_cast<int>(data.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Strict standard-alphabet Base64 with "=" padding; EVP_DecodeBlock alone accepts too much and
// does not report the padding.
std::optional<Bytes> fromBase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    if (text.back() == '=') ++pad;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
    for (std::size_t i = 0; i < text.size() - pad; ++i) {
        const char c = text[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/')) return std::nullopt;
    }
    Bytes out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

bool validUtf8(const Bytes& b) {
    std::size_t i = 0;
    while (i < b.size()) {
        const std::uint8_t c = b[i];
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (len == 0 || i + len > b.size()) return false;
        std::uint32_t cp = len == 1 ? c : c & (0x7f >> len);
        for (std::size_t k = 1; k < len; ++k) {
            if ((b[i + k] & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (b[i + k] & 0x3f);
        }
        const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += len;
    }
    return true;
}

std::optional<std::string> refuse(const char* why) {
    Engine::Log::Warning(std::string("StringCipher: cannot decrypt: ") + why);
    return std::nullopt;
}

} // namespace

std::array<std::uint8_t, kBytes> StringCipher::Generate256BitsOfRandomEntropy() {
    std::array<std::uint8_t, kBytes> out{};
    if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1)
        throw std::runtime_error("system random generator failed");
    return out;
}

std::string StringCipher::Encrypt(const std::string& plainText, const std::string& passPhrase) {
    std::array<std::uint8_t, kBytes> salt{}, iv{};
    try {
        salt = Generate256BitsOfRandomEntropy();
        iv = Generate256BitsOfRandomEntropy();
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("StringCipher: ") + e.what());
        return "";
    }
    std::uint8_t key[kBytes];
    if (!deriveKey(passPhrase, salt.data(), key)) {
        Engine::Log::Error("StringCipher: key derivation failed");
        return "";
    }
    const Rijndael cipher(key, kBytes);
    OPENSSL_cleanse(key, sizeof key);

    // PKCS #7: always 1..32 bytes of padding, a whole block when the text fills its last block.
    Bytes data(plainText.begin(), plainText.end());
    const std::size_t padLen = kBytes - data.size() % kBytes;
    data.insert(data.end(), padLen, static_cast<std::uint8_t>(padLen));

    Bytes out;
    out.reserve(2 * kBytes + data.size());
    out.insert(out.end(), salt.begin(), salt.end());
    out.insert(out.end(), iv.begin(), iv.end());
    std::uint8_t chain[kBytes];
    std::memcpy(chain, iv.data(), kBytes);
    for (std::size_t off = 0; off < data.size(); off += kBytes) {
        std::uint8_t block[kBytes];
        for (std::size_t i = 0; i < kBytes; ++i) block[i] = data[off + i] ^ chain[i];
        cipher.EncryptBlock(block, chain);
        out.insert(out.end(), chain, chain + kBytes);
    }
    return toBase64(out);
}

std::optional<std::string> StringCipher::Decrypt(const std::string& cipherText, const std::string& passPhrase) {
    auto raw = fromBase64(cipherText);
    if (!raw) return refuse("not Base64");
    const Bytes& data = *raw;
    if (data.size() < 3 * kBytes) return refuse("too short");
    if ((data.size() - 2 * kBytes) % kBytes != 0) return refuse("not a whole number of blocks");

    std::uint8_t key[kBytes];
    if (!deriveKey(passPhrase, data.data(), key)) return refuse("key derivation failed");
    const Rijndael cipher(key, kBytes);
    OPENSSL_cleanse(key, sizeof key);

    Bytes plain;
    plain.reserve(data.size() - 2 * kBytes);
    const std::uint8_t* chain = data.data() + kBytes;
    for (std::size_t off = 2 * kBytes; off < data.size(); off += kBytes) {
        std::uint8_t block[kBytes];
        cipher.DecryptBlock(data.data() + off, block);
        for (std::size_t i = 0; i < kBytes; ++i) plain.push_back(block[i] ^ chain[i]);
        chain = data.data() + off;
    }

    const std::size_t padLen = plain.back();
    if (padLen == 0 || padLen > kBytes) return refuse("invalid padding");
    for (std::size_t i = plain.size() - padLen; i < plain.size(); ++i)
        if (plain[i] != padLen) return refuse("invalid padding");
    plain.resize(plain.size() - padLen);
    // Encrypt only ever sees UTF-8, so anything else is a wrong pass phrase that happened to
    // leave a well-formed padding.
    if (!validUtf8(plain)) return refuse("invalid padding");
    return std::string(plain.begin(), plain.end());
}

} // namespace Quorvel
