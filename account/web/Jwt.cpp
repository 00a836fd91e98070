#include "account/web/Jwt.h"

#include "account/crypto/Digest.h"

#include <openssl/crypto.h>

namespace Quorvel::Web {

using namespace Quorvel::Account;

std::string Jwt::SignHS256(const std::string& payloadJson, const std::string& key) {
    const std::string input = Base64Url(Header) + "." + Base64Url(payloadJson);
    return input + "." + Base64Url(HmacSha256(key, input));
}

std::optional<std::string> Jwt::VerifyHS256(const std::string& token, const std::string& key) {
    const size_t a = token.find('.');
    const size_t b = a == std::string::npos ? a : token.find('.', a + 1);
    if (b == std::string::npos || token.find('.', b + 1) != std::string::npos) return std::nullopt;
    const std::string input = token.substr(0, b);
    const auto signature = FromBase64Url(token.substr(b + 1));
    const std::string expected = HmacSha256(key, input);
    if (!signature || signature->size() != expected.size() ||
        CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0)
        return std::nullopt;
    const auto header = FromBase64Url(token.substr(0, a));
    if (!header || *header != Header) return std::nullopt;
    return FromBase64Url(token.substr(a + 1, b - a - 1));
}

} // namespace Quorvel::Web
