/*
 * Runs an HTTP server on its own thread and keeps objects in a map under "bucket/key". A request
 * goes through answer, which takes the mutex, records the request, checks its signature, and then
 * stores or looks up the object. Tests reach the same map directly through Put, Has and Get, while
 * the GET switches change how later answers are sent. One mutex guards the map, the request log
 * and the switches, and a condition variable tied to it ends slow answers when the store is
 * destroyed.
 */
#pragma once
// An S3-compatible object store on 127.0.0.1 (a port it picks) for the cloud tests: path-style
// PUT, GET and HEAD of objects in buckets, kept in memory with their headers. Every request must
// carry a valid signature version 4 under the store's own key pair, checked here from what
// arrived on the wire (canonical request, scope, payload hash); a PUT must match its Content-MD5.
#include "account/crypto/Digest.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace QvTest {

class TestObjectStore {
public:
    // A client must be set up with these three values: key id and region are compared in the
    // credential, and secret and region feed the signing key.
    static constexpr const char* KeyId = "TESTKEYID";
    static constexpr const char* Secret = "test/secret+key";
    static constexpr const char* Region = "us-east-1";

    struct Object {
        std::string body;
        std::map<std::string, std::string> headers; // lower-case names as stored
    };

    TestObjectStore() {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); };
        // httplib hands HEAD requests to the GET handlers too, so this route serves both and
        // answer tells them apart by req.method.
        server_.Get(R"(/([^/]+)/(.+))", handler);
        server_.Put(R"(/([^/]+)/(.+))", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits until the server accepts connections, so a test can send its first request at
        // once; the ten-second limit and the port check keep a failed start from hanging the
        // constructor.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (port_ > 0 && !server_.is_running() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The order matters: slow answers are released first, because the server thread waits for its
    // workers when it stops, and a worker still held in a stalled answer would keep join from
    // returning.
    ~TestObjectStore() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        release_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string EndPoint() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Places an object without a request, so no signature or MD5 check applies and nothing is
    // added to Requests. Header names must be lower-case, as answer looks them up that way; a
    // given "etag" is replaced by the body's.
    void Put(const std::string& bucket, const std::string& key, std::string body,
             std::map<std::string, std::string> headers = {}) {
        std::lock_guard lock(mutex_);
        // The digest has to be taken before the body is moved into the map.
        headers["etag"] = "\"" + Quorvel::Account::Hex(Quorvel::Account::Md5(body)) + "\"";
        objects_[bucket + "/" + key] = {std::move(body), std::move(headers)};
    }
    bool Has(const std::string& bucket, const std::string& key) const {
        std::lock_guard lock(mutex_);
        return objects_.count(bucket + "/" + key) > 0;
    }
    // Returns a copy, which stays valid while the server goes on changing the map. A missing
    // object gives an empty Object, so use Has to tell it from one stored with an empty body.
    Object Get(const std::string& bucket, const std::string& key) const {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(bucket + "/" + key);
        return it == objects_.end() ? Object{} : it->second;
    }
    // Later GETs of this object answer with a body that no longer matches its digest.
    void CorruptOnGet(bool on) {
        std::lock_guard lock(mutex_);
        corrupt_ = on;
    }
    // Later GETs send half of the body and then nothing more until the store goes.
    void StallOnGet(bool on) {
        std::lock_guard lock(mutex_);
        stall_ = on;
    }
    // Later GETs send their body two bytes at a time, five times a second.
    void TrickleOnGet(bool on) {
        std::lock_guard lock(mutex_);
        trickle_ = on;
    }
    // Requests refused for a bad signature, and all requests, by method.
    int Refused() const {
        std::lock_guard lock(mutex_);
        return refused_;
    }
    // Entries read like "PUT /bucket/key", in order of arrival, and include requests that were
    // refused.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // Formats in UTC whatever the local time zone: the epoch gives "Thu, 01 Jan 1970 00:00:00 GMT"
    // in the default C locale, which decides the day and month names.
    static std::string HttpDate(std::chrono::system_clock::time_point t) {
        const std::time_t tt = std::chrono::system_clock::to_time_t(t);
        std::tm tm{};
        gmtime_r(&tt, &tm);
        char buf[64];
        std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
        return buf;
    }

private:
    static std::string lower(std::string s) {
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    // Signature version 4 as the store computes it from the request it received.
    bool signatureValid(const httplib::Request& req, const std::string& body) const {
        using namespace Quorvel::Account;
        const std::string auth = req.get_header_value("Authorization");
        const std::string prefix = "AWS4-HMAC-SHA256 Credential=";
        if (auth.rfind(prefix, 0) != 0) return false;
        // Cuts out the text between a field's name and the next comma, or the end for the last
        // field: "SignedHeaders=host;x-amz-date, Signature=ab" gives "host;x-amz-date" and "ab".
        // An absent field gives an empty string.
        auto field = [&](const std::string& name) {
            const size_t a = auth.find(name);
            if (a == std::string::npos) return std::string();
            const size_t b = auth.find(',', a);
            return auth.substr(a + name.size(), b == std::string::npos ? std::string::npos : b - a - name.size());
        };
        const std::string credential = field("Credential="), signedNames = field("SignedHeaders="),
                          signature = field("Signature=");
        const std::string amzDate = req.get_header_value("x-amz-date");
        // The form is 20260102T030405Z, 16 characters, whose first eight are the day used in the
        // scope and the signing key.
        if (amzDate.size() != 16) return false;
        const std::string day = amzDate.substr(0, 8);
        const std::string scope = day + "/" + Region + "/s3/aws4_request";
        if (credential != std::string(KeyId) + "/" + scope) return false;
        // The date must be now, give or take fifteen minutes.
        std::tm tm{};
        if (!strptime(amzDate.c_str(), "%Y%m%dT%H%M%SZ", &tm)) return false;
        // timegm reads the fields as UTC; mktime would shift them by the local time zone.
        const long long when = timegm(&tm);
        const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
        if (when < now - 900 || when > now + 900) return false;
        // The payload hash must be the body's.
        const std::string payload = req.get_header_value("x-amz-content-sha256");
        if (payload != Hex(Sha256(body))) return false;
        // host, x-amz-date and x-amz-content-sha256 at least, and every x-amz-meta header signed.
        std::vector<std::string> names;
        std::stringstream ss(signedNames);
        for (std::string n; std::getline(ss, n, ';');) names.push_back(n);
        for (const char* must : {"host", "x-amz-date", "x-amz-content-sha256"})
            if (std::find(names.begin(), names.end(), must) == names.end()) return false;
        // Header names arrive in the client's own spelling, so they are lowered before being
        // compared with the signed names.
        for (const auto& [name, value] : req.headers)
            if (lower(name).rfind("x-amz-meta-", 0) == 0 &&
                std::find(names.begin(), names.end(), lower(name)) == names.end())
                return false;
        std::string canonicalHeaders;
        for (const std::string& n : names) {
            // A name listed as signed but absent from the request is refused rather than signed as
            // an empty value.
            if (!req.has_header(n)) return false;
            canonicalHeaders += n + ":" + req.get_header_value(n) + "\n";
        }
        // The empty line after the path is the query string's place, so a signature computed over
        // a query does not match. The header lines keep the order of SignedHeaders.
        const std::string canonical = req.method + "\n" + req.path + "\n\n" + canonicalHeaders + "\n" + signedNames +
                                      "\n" + payload;
        const std::string toSign = "AWS4-HMAC-SHA256\n" + amzDate + "\n" + scope + "\n" + Hex(Sha256(canonical));
        // Each HMAC result is the key of the next step and stays raw bytes; only the final
        // signature is turned into hex for the comparison.
        std::string k = HmacSha256(std::string("AWS4") + Secret, day);
        k = HmacSha256(k, Region);
        k = HmacSha256(k, "s3");
        k = HmacSha256(k, "aws4_request");
        return Hex(HmacSha256(k, toSign)) == signature;
    }

    // Holds the mutex for the whole call. The mutex is not recursive, so this code uses objects_
    // directly; calling Put or Get from here would deadlock.
    void answer(const httplib::Request& req, httplib::Response& res) {
        using namespace Quorvel::Account;
        // For "/b/a/c.txt" the matches are "b" and "a/c.txt", joined to "b/a/c.txt", the same key
        // that Put builds.
        const std::string path = req.matches[1].str() + "/" + req.matches[2].str();
        std::lock_guard lock(mutex_);
        requests_.push_back(req.method + " " + req.path);
        // A GET or HEAD is checked as having an empty payload, so its payload hash must be that of
        // zero bytes.
        const std::string body = req.method == "PUT" ? req.body : "";
        if (!signatureValid(req, body)) {
            ++refused_;
            res.status = 403;
            res.set_content("<Error><Code>SignatureDoesNotMatch</Code><Message>bad signature</Message>"
                            "<RequestId>REQ1</RequestId><HostId>HOST1</HostId></Error>",
                            "application/xml");
            return;
        }
        if (req.method == "PUT") {
            // A PUT without Content-MD5 is refused as well, since the missing header reads as an
            // empty string.
            if (req.get_header_value("Content-MD5") != Base64(Md5(req.body))) {
                res.status = 400;
                res.set_content("<Error><Code>BadDigest</Code><Message>md5</Message></Error>", "application/xml");
                return;
            }
            Object o;
            o.body = req.body;
            // Keeps the headers that describe the object and drops those of the transfer, such as
            // Host and Authorization, which would otherwise come back on a GET.
            for (const auto& [name, value] : req.headers) {
                const std::string n = lower(name);
                if (n == "content-type" || n == "cache-control" || n == "expires" || n == "content-md5" ||
                    n.rfind("x-amz-meta-", 0) == 0)
                    o.headers[n] = value;
            }
            o.headers["etag"] = "\"" + Hex(Md5(req.body)) + "\"";
            objects_[path] = o;
            res.set_header("ETag", o.headers["etag"]);
            return;
        }
        auto it = objects_.find(path);
        if (it == objects_.end()) {
            res.status = 404;
            // A HEAD answer has no body, so there the status alone tells that the object is
            // missing.
            if (req.method != "HEAD")
                res.set_content("<Error><Code>NoSuchKey</Code><Message>none</Message></Error>", "application/xml");
            return;
        }
        // The content type is passed with the body further down, and Content-MD5 served only to
        // check the upload.
        for (const auto& [name, value] : it->second.headers)
            if (name != "content-type" && name != "content-md5") res.set_header(name, value);
        std::string content = it->second.body;
        // Changes one byte of the copy, so the stored object, the length and the ETag stay as they
        // were and only a digest check can notice. XOR with a non-zero value guarantees a
        // different byte.
        if (corrupt_ && !content.empty()) content[content.size() / 2] ^= 0x5A;
        const std::string type = it->second.headers.count("content-type") ? it->second.headers.at("content-type")
                                                                          : "application/octet-stream";
        if (stall_ && req.method == "GET") {
            // Promises the full length but sends half, 5 bytes of 10. The provider runs after
            // answer has returned and dropped its lock, so it can take the mutex itself; returning
            // false ends the connection.
            res.set_content_provider(content.size(), type,
                                     [this, content](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) sink.write(content.data(), content.size() / 2);
                                         std::unique_lock wait(mutex_);
                                         release_.wait(wait, [this] { return released_; });
                                         return false;
                                     });
            return;
        }
        if (trickle_ && req.method == "GET") {
            res.set_content_provider(
                content.size(), type, [this, content](size_t offset, size_t, httplib::DataSink& sink) {
                    // Waiting gives up the mutex, so other requests go on between pieces. A 5-byte
                    // body goes out as 2, 2 and 1 bytes over about 600 ms, and destroying the
                    // store cuts it short.
                    std::unique_lock wait(mutex_);
                    if (release_.wait_for(wait, std::chrono::milliseconds(200), [this] { return released_; }))
                        return false;
                    sink.write(content.data() + offset, std::min<size_t>(2, content.size() - offset));
                    return true;
                });
            return;
        }
        res.set_content(content, type);
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, Object> objects_;
    std::vector<std::string> requests_;
    int refused_ = 0;
    bool corrupt_ = false;
    bool stall_ = false;
    bool trickle_ = false;
    bool released_ = false;
    std::condition_variable release_;
};

} // namespace QvTest
