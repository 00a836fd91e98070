/*
 * Builds and checks compact tokens of three base64url parts. Signing and checking both run the
 * HMAC over the encoded text "header.payload", dot included, so the JSON is never written anew for
 * the comparison. Checking goes from shape to signature to header to time claims, and the payload
 * is returned only when all of them pass.
 */
#include "account/web/Jwt.h"

#include "account/crypto/Digest.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>

#include <chrono>

namespace Quorvel::Web {

using namespace Quorvel::Account;

namespace {

// Whether the payload's time claims hold at `now`; a claim that is there must be a number.
bool timesHold(const std::string& payload, long long now) {
    const auto j = nlohmann::json::parse(payload, nullptr, false);
    if (!j.is_object()) return false;
    // Compared as doubles: a claim of 1e300 or -1e300 is simply far away, never a wrapped integer.
    const double t = static_cast<double>(now);
    const double leeway = static_cast<double>(Jwt::LeewaySeconds);
    if (auto exp = j.find("exp"); exp != j.end()) {
        // With "exp" 1000 and 60 seconds of leeway the token holds up to 1060 and is refused at
        // 1061; "nbf" 1000 is accepted from 940 on.
        if (!exp->is_number() || !(t <= exp->get<double>() + leeway)) return false;
    }
    if (auto nbf = j.find("nbf"); nbf != j.end()) {
        if (!nbf->is_number() || !(t >= nbf->get<double>() - leeway)) return false;
    }
    return true;
}

} // namespace

std::string Jwt::SignHS256(const std::string& payloadJson, const std::string& key) {
    const std::string input = Base64Url(Header) + "." + Base64Url(payloadJson);
    return input + "." + Base64Url(HmacSha256(key, input));
}

std::optional<std::string> Jwt::VerifyHS256(const std::string& token, const std::string& key) {
    const long long now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return VerifyHS256(token, key, now);
}

std::optional<std::string> Jwt::VerifyHS256(const std::string& token, const std::string& key, long long unixNow) {
    const size_t a = token.find('.');
    const size_t b = a == std::string::npos ? a : token.find('.', a + 1);
    // Exactly two dots are required; a third one refuses the token.
    if (b == std::string::npos || token.find('.', b + 1) != std::string::npos) return std::nullopt;
    const std::string input = token.substr(0, b);
    const auto signature = FromBase64Url(token.substr(b + 1));
    const std::string expected = HmacSha256(key, input);
    // The sizes must match first, because CRYPTO_memcmp reads the same number of bytes from both
    // buffers. Its running time doesn't depend on where they differ.
    if (!signature || signature->size() != expected.size() ||
        CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0)
        return std::nullopt;
    const auto header = FromBase64Url(token.substr(0, a));
    // Compared as text, so a header with another algorithm, other spacing or another member order
    // is refused even if its signature matches.
    if (!header || *header != Header) return std::nullopt;
    auto payload = FromBase64Url(token.substr(a + 1, b - a - 1));
    if (!payload || !timesHold(*payload, unixNow)) return std::nullopt;
    return payload;
}

} // namespace Quorvel::Web
