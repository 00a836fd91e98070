#pragma once
// Compact JSON Web Tokens signed with HMAC-SHA256 (RFC 7519 / 7515). The header is written as
// {"typ":"JWT","alg":"HS256"} in that order, which the account server expects byte for byte.
#include <optional>
#include <string>

namespace Quorvel::Web {

class Jwt {
public:
    static constexpr const char* Header = R"({"typ":"JWT","alg":"HS256"})";
    // header.payload.signature over the payload's JSON text.
    static std::string SignHS256(const std::string& payloadJson, const std::string& key);
    // The payload's JSON text when the token is well formed and its signature matches `key`.
    static std::optional<std::string> VerifyHS256(const std::string& token, const std::string& key);
};

} // namespace Quorvel::Web
