#pragma once
// The digests and encodings the cloud peers need: SHA-256 and MD5 of bytes or files, HMAC-SHA256,
// Base64 (RFC 4648) and its URL form without padding, and lower-case hex.
#include <optional>
#include <string>
#include <string_view>

namespace Quorvel::Account {

std::string Sha256(std::string_view data);                           // 32 raw bytes
std::string Md5(std::string_view data);                              // 16 raw bytes
std::string HmacSha256(std::string_view key, std::string_view data); // 32 raw bytes
// Of a whole file, read in blocks; nothing when it cannot be read.
std::optional<std::string> FileSha256(const std::string& path);
std::optional<std::string> FileMd5(const std::string& path);

std::string Hex(std::string_view bytes);
std::string Base64(std::string_view bytes);
std::string Base64Url(std::string_view bytes); // "-" and "_", no "=" padding
std::optional<std::string> FromBase64(std::string_view text);
std::optional<std::string> FromBase64Url(std::string_view text);

} // namespace Quorvel::Account
