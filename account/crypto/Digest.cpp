/*
 * Wraps OpenSSL's digest and HMAC calls and adds its own hex and Base64 coding. Digests come back
 * as raw bytes in a string, which callers pass through Hex or Base64 for text. The URL form swaps
 * two characters around the standard coder.
 */
#include "account/crypto/Digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <fstream>
#include <memory>
#include <vector>

namespace Quorvel::Account {
namespace {

using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// The length comes from OpenSSL, so the same code serves 32-byte and 16-byte digests. The context
// takes no more data afterwards.
std::string finish(EVP_MD_CTX* ctx) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx, out, &n);
    return std::string(reinterpret_cast<char*>(out), n);
}

std::string digest(const EVP_MD* md, std::string_view data) {
    MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(ctx.get(), md, nullptr);
    EVP_DigestUpdate(ctx.get(), data.data(), data.size());
    return finish(ctx.get());
}

// An empty file is not a failure: it gives the digest of no bytes.
std::optional<std::string> fileDigest(const EVP_MD* md, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(ctx.get(), md, nullptr);
    std::vector<char> buf(64 * 1024);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        // The last, short read sets the fail bit but still delivers bytes, so the count decides
        // and not the stream's state.
        if (in.gcount() > 0) EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(in.gcount()));
    }
    // End of file sets eof and fail, not bad; bad means a real read error.
    if (in.bad()) return std::nullopt;
    return finish(ctx.get());
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string Sha256(std::string_view data) { return digest(EVP_sha256(), data); }
std::string Md5(std::string_view data) { return digest(EVP_md5(), data); }
std::optional<std::string> FileSha256(const std::string& path) { return fileDigest(EVP_sha256(), path); }
std::optional<std::string> FileMd5(const std::string& path) { return fileDigest(EVP_md5(), path); }

std::string HmacSha256(std::string_view key, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), out, &n);
    return std::string(reinterpret_cast<char*>(out), n);
}

std::string Hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, since a negative char would index outside the table. Byte 0xAF gives "af".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Base64(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes make 24 bits, cut into four 6-bit indexes: "abc" gives 24, 22, 9, 35, so
        // "YWJj". The casts prevent sign extension.
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                           (unsigned char)bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i + 1 == bytes.size()) {
        // One byte left over fills two characters, the low bits being zero: "a" gives "YQ==".
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        // Two bytes left over fill three characters: "ab" gives "YWI=".
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string Base64Url(std::string_view bytes) {
    std::string out = Base64(bytes);
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) {
        if (c == '+') c = '-';
        else if (c == '/') c = '_';
    }
    return out;
}

// Padding is optional, so "YQ" and "YQ==" both give "a". Other characters, line breaks included,
// are refused.
std::optional<std::string> FromBase64(std::string_view text) {
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    size_t pad = 0;
    for (char c : text) {
        if (c == '=') {
            ++pad;
            continue;
        }
        if (pad) return std::nullopt; // data after padding
        const int v = valueOf(c);
        if (v < 0) return std::nullopt;
        // Old bits run off the top of the unsigned value without harm, as at most the low 12 are
        // still wanted.
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    if (pad > 2) return std::nullopt;
    return out;
}

// Refuses the two characters that belong to the standard alphabet alone; padding is accepted, as
// FromBase64 takes it.
std::optional<std::string> FromBase64Url(std::string_view text) {
    std::string t(text);
    for (char& c : t) {
        if (c == '-') c = '+';
        else if (c == '_') c = '/';
        else if (c == '+' || c == '/') return std::nullopt;
    }
    return FromBase64(t);
}

} // namespace Quorvel::Account
