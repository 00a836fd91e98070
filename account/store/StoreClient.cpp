/*
 * Talks to the object store over the S3 REST interface: Head, GetToFile and PutFile have Sign
 * build an HttpRequest with a Signature Version 4 authorization, pass it to the blocking HttpSend,
 * and turn the reply into an ObjectInfo or a StoreError. The signature covers the time, the host
 * and the body's digest, so a request is signed just before it is sent and its signed parts must
 * not change afterwards. A download counts as successful only once the file on disk matches a
 * digest from the reply.
 */
#include "account/store/StoreClient.h"

#include "account/crypto/Digest.h"
#include "engine/base/Text.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <regex>

namespace Quorvel::Account {
namespace {

// The payload digest for HEAD and GET, which send no body; a request with a body must be signed
// with its own.
constexpr const char* kEmptySha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string utc(long long t, const char* format) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    // The reentrant form, because several workers can be here at once, such as a cancelled one
    // still finishing beside its successor.
    gmtime_r(&tt, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

// Drops the scheme and everything from the first slash on, but keeps a port, because the signed
// host must equal the Host header sent.
std::string hostOf(const std::string& endpoint) {
    const size_t scheme = endpoint.find("://");
    std::string rest = scheme == std::string::npos ? endpoint : endpoint.substr(scheme + 3);
    const size_t slash = rest.find('/');
    return slash == std::string::npos ? rest : rest.substr(0, slash);
}

// The path added behind the address begins with a slash; a second one would make the URL differ
// from the signed path.
std::string trimSlash(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

// A plain search for the first such element, without attributes or entity decoding; a missing or
// unclosed tag gives "".
std::string xmlValue(const std::string& xml, const std::string& tag) {
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    const size_t a = xml.find(open);
    if (a == std::string::npos) return "";
    const size_t b = xml.find(close, a);
    return b == std::string::npos ? "" : xml.substr(a + open.size(), b - a - open.size());
}

void fillError(const HttpResponse& res, StoreError& error) {
    error = StoreError{};
    error.Status = res.Status;
    if (!res.Transported) {
        error.Message = res.Error;
        return;
    }
    // A 2xx reply also lands here when its body was dropped; Service is then false and the message
    // falls back to res.Error.
    error.Service = res.Status >= 300;
    error.Code = xmlValue(res.Body, "Code");
    error.Message = xmlValue(res.Body, "Message");
    error.RequestId = xmlValue(res.Body, "RequestId");
    if (error.RequestId.empty()) error.RequestId = res.Header("x-amz-request-id");
    error.HostId = xmlValue(res.Body, "HostId");
    // Replies to HEAD have no body to read a code from, so a missing object ends up as "HTTP 404".
    if (error.Code.empty()) error.Code = "HTTP " + std::to_string(res.Status);
    if (error.Message.empty()) error.Message = res.Error.empty() ? error.Code : res.Error;
}

void fillInfo(const HttpResponse& res, ObjectInfo& info) {
    info.Exists = true;
    const std::string length = res.Header("content-length");
    info.Size = length.empty() ? 0 : std::strtoull(length.c_str(), nullptr, 10);
    info.ETag = res.Header("etag");
    // ETags arrive in quotes; without them the value can be tested and compared as plain hex.
    if (info.ETag.size() >= 2 && info.ETag.front() == '"' && info.ETag.back() == '"')
        info.ETag = info.ETag.substr(1, info.ETag.size() - 2);
    info.ContentMD5 = res.Header("content-md5");
    info.Expires = res.Header("expires");
    // The prefix is 11 characters long, so "x-amz-meta-mykey1" is stored as "mykey1".
    for (const auto& [name, value] : res.Headers)
        if (name.rfind("x-amz-meta-", 0) == 0) info.Meta[name.substr(11)] = value;
}

// Tells an ETag that can be an MD5 from other forms, such as that of a multipart upload, which
// ends in a hyphen and a part count.
bool isHexMd5(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace

std::string StoreClient::UriEncode(const std::string& text, bool keepSlash) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Goes byte by byte and unsigned, so the shift gives an index from 0 to 15; the bytes C3 A9
    // become "%C3%A9". The signature format requires upper-case digits.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || (keepSlash && c == '/')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// The day and month names follow the process's C locale, and HTTP dates need the English ones.
std::string StoreClient::HttpDate(long long t) { return utc(t, "%a, %d %b %Y %H:%M:%S GMT"); }

long long StoreClient::ParseHttpDate(const std::string& text) {
    std::tm tm{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    // Text left over after the date is refused as well, not just a date that fails to parse.
    if (!end || *end != '\0') return -1;
    // timegm reads the fields as UTC; mktime would shift them by the local time zone.
    return static_cast<long long>(timegm(&tm));
}

HttpRequest StoreClient::Sign(const std::string& method, const std::string& bucket, const std::string& key,
                              std::map<std::string, std::string> headers, const std::string& payloadSha256Hex,
                              long long unixNow) const {
    const std::string amzDate = utc(unixNow, "%Y%m%dT%H%M%SZ");
    const std::string day = amzDate.substr(0, 8);
    // Used for both the signature and the URL, so the two cannot disagree.
    const std::string path = "/" + UriEncode(bucket, false) + "/" + UriEncode(key, true);
    // Signed headers: lower-case names, sorted (the map's order), values trimmed.
    std::map<std::string, std::string> signedHeaders;
    for (auto& [name, value] : headers) signedHeaders[Engine::LowerAscii(name)] = value;
    // Set after the caller's headers, so these three win over entries of the same name.
    signedHeaders["host"] = hostOf(c_.EndPoint);
    signedHeaders["x-amz-date"] = amzDate;
    signedHeaders["x-amz-content-sha256"] = payloadSha256Hex;
    std::string canonicalHeaders, names;
    // One loop builds both texts, which keeps the names in the same order as the headers they
    // list.
    for (const auto& [name, value] : signedHeaders) {
        canonicalHeaders += name + ":" + value + "\n";
        names += (names.empty() ? "" : ";") + name;
    }
    // The empty piece is the query string, which these requests lack. canonicalHeaders already
    // ends in a newline, so the next one makes the blank line the format demands.
    const std::string canonical = method + "\n" + path + "\n" + "" + "\n" + canonicalHeaders + "\n" + names + "\n" +
                                  payloadSha256Hex;
    const std::string scope = day + "/" + c_.Region + "/s3/aws4_request";
    const std::string toSign = "AWS4-HMAC-SHA256\n" + amzDate + "\n" + scope + "\n" + Hex(Sha256(canonical));
    // Each result is the raw key of the next step, binding the key to day, region and service;
    // only the final signature becomes hex.
    std::string k = HmacSha256("AWS4" + c_.AccessKeySecret, day);
    k = HmacSha256(k, c_.Region);
    k = HmacSha256(k, "s3");
    k = HmacSha256(k, "aws4_request");
    const std::string signature = Hex(HmacSha256(k, toSign));

    HttpRequest req;
    req.Method = method;
    req.Url = trimSlash(c_.EndPoint) + path;
    // host is signed but not added here, as the HTTP layer derives it from the URL.
    for (const auto& [name, value] : signedHeaders)
        if (name != "host") req.Headers.emplace_back(name, value);
    req.Headers.emplace_back("Authorization", "AWS4-HMAC-SHA256 Credential=" + c_.AccessKeyId + "/" + scope +
                                                  ", SignedHeaders=" + names + ", Signature=" + signature);
    return req;
}

bool StoreClient::Head(const std::string& bucket, const std::string& key, ObjectInfo& info, StoreError& error) const {
    info = ObjectInfo{};
    HttpRequest req = Sign("HEAD", bucket, key, {}, kEmptySha256, nowSeconds());
    req.TimeoutSeconds = 30;
    const HttpResponse res = HttpSend(req);
    if (res.Ok()) {
        fillInfo(res, info);
        return true;
    }
    fillError(res, error);
    return false;
}

bool StoreClient::GetToFile(const std::string& bucket, const std::string& key, const std::string& file,
                            std::uint64_t maxBytes, const Progress& progress, const std::atomic<bool>* cancel,
                            ObjectInfo& info, StoreError& error) const {
    info = ObjectInfo{};
    HttpRequest req = Sign("GET", bucket, key, {}, kEmptySha256, nowSeconds());
    // No fixed timeout is set, so the limit follows from the transfer's size.
    req.ResponseFile = file;
    req.MaxResponseBytes = maxBytes;
    req.Progress = progress;
    req.Cancel = cancel;
    const HttpResponse res = HttpSend(req);
    if (!res.Ok()) {
        fillError(res, error);
        return false;
    }
    fillInfo(res, info);
    // The body must match a digest the store vouches for; a file that does not is not kept.
    std::error_code ec;
    std::string why;
    const auto md5 = FileMd5(file);
    if (!md5) why = "cannot read the downloaded file";
    else if (!info.ContentMD5.empty()) {
        // Content-MD5 is Base64 and an ETag is hex, so the same digest is encoded differently for
        // each; Content-MD5 is preferred when both are present.
        if (Base64(*md5) != info.ContentMD5) why = "the download does not match its Content-MD5";
    } else if (isHexMd5(info.ETag)) {
        if (Hex(*md5) != Engine::LowerAscii(info.ETag)) why = "the download does not match its ETag";
    } else {
        // Without a digest the download fails, even though the transfer itself went through.
        why = "the store gave no digest to check the download against";
    }
    if (!why.empty()) {
        std::filesystem::remove(file, ec);
        // Service stays false, so callers report this as a local failure, not as the store's
        // answer.
        error = StoreError{};
        error.Message = why;
        return false;
    }
    return true;
}

bool StoreClient::PutFile(const std::string& bucket, const std::string& key, const std::string& file,
                          const std::map<std::string, std::string>& headers, const Progress& progress,
                          const std::atomic<bool>* cancel, StoreError& error) const {
    // The digest must be known before the headers are signed, so the whole file is read once
    // before the first byte is sent.
    const auto sha = FileSha256(file);
    if (!sha) {
        error = StoreError{};
        error.Message = "cannot read " + file;
        return false;
    }
    HttpRequest req = Sign("PUT", bucket, key, headers, Hex(*sha), nowSeconds());
    req.BodyFile = file;
    req.Progress = progress;
    req.Cancel = cancel;
    const HttpResponse res = HttpSend(req);
    if (res.Ok()) return true;
    fillError(res, error);
    return false;
}

} // namespace Quorvel::Account
