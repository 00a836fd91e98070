#pragma once
// A client of an S3-compatible object store: path-style addresses (endpoint/bucket/key), every
// request signed with signature version 4. Blocking; the callers run it on worker threads.
#include "account/net/Http.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Quorvel::Account {

struct StoreCredentials {
    std::string EndPoint; // "https://host[:port]"; plain http only to 127.0.0.1
    std::string Region = "us-east-1";
    std::string AccessKeyId;
    std::string AccessKeySecret;
};

struct StoreError {
    long Status = 0;
    std::string Code, Message, RequestId, HostId; // from the store's XML error, when it sent one
    bool Service = false;                         // the store answered with an error
};

struct ObjectInfo {
    bool Exists = false;
    std::uint64_t Size = 0;
    std::string ETag;                        // without quotes
    std::string ContentMD5;                  // when the store reports it
    std::string Expires;                     // the "Expires" metadata as sent
    std::map<std::string, std::string> Meta; // x-amz-meta-* by name without the prefix
};

class StoreClient {
public:
    explicit StoreClient(StoreCredentials credentials) : c_(std::move(credentials)) {}

    using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

    // HEAD: whether the object exists, and its metadata.
    bool Head(const std::string& bucket, const std::string& key, ObjectInfo& info, StoreError& error) const;
    // GET into `file` (replaced), at most `maxBytes`; the body is checked against the reply's
    // Content-MD5 or its single-part ETag, and a file that fails the check is removed.
    bool GetToFile(const std::string& bucket, const std::string& key, const std::string& file, std::uint64_t maxBytes,
                   const Progress& progress, const std::atomic<bool>* cancel, ObjectInfo& info,
                   StoreError& error) const;
    // PUT of a file with the given extra headers (signed with the rest).
    bool PutFile(const std::string& bucket, const std::string& key, const std::string& file,
                 const std::map<std::string, std::string>& headers, const Progress& progress,
                 const std::atomic<bool>* cancel, StoreError& error) const;

    // The signed request (exposed for the test store's check of the signing rules).
    HttpRequest Sign(const std::string& method, const std::string& bucket, const std::string& key,
                     std::map<std::string, std::string> headers, const std::string& payloadSha256Hex,
                     long long unixNow) const;

    // RFC 1123 date ("Sun, 06 Nov 1994 08:49:37 GMT") and its reading; -1 when it does not parse.
    static std::string HttpDate(long long unixSeconds);
    static long long ParseHttpDate(const std::string& text);
    static std::string UriEncode(const std::string& text, bool keepSlash);

private:
    StoreCredentials c_;
};

} // namespace Quorvel::Account
