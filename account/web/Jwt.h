#pragma once
// Compact JSON Web Tokens signed with HMAC-SHA256 (RFC 7519 / 7515). The header is written as
// {"typ":"JWT","alg":"HS256"} in that order, which the account server expects byte for byte.
#include <optional>
#include <string>

namespace Quorvel::Web {

class Jwt {
public:
    static constexpr const char* Header = R"({"typ":"JWT","alg":"HS256"})";
    // Clocks of two machines differ a little: "exp" and "nbf" are held this loosely.
    static constexpr long long LeewaySeconds = 60;

    // header.payload.signature over the payload's JSON text.
    static std::string SignHS256(const std::string& payloadJson, const std::string& key);
    // The payload's JSON text when the token is well formed, its signature matches `key`, and
    // it is valid at `unixNow` (the current time when not given): not past its "exp", not before
    // its "nbf" (each within the leeway). A payload that is not a JSON object, or whose "exp" or
    // "nbf" is not a number, is refused.
    static std::optional<std::string> VerifyHS256(const std::string& token, const std::string& key);
    static std::optional<std::string> VerifyHS256(const std::string& token, const std::string& key, long long unixNow);
};

} // namespace Quorvel::Web
