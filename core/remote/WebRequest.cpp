/*
 * Performs HTTP transfers through a libcurl reached via function pointers from CurlLibrary::Get().
 * Get and Post each start a detached thread that runs fetch, while GetNow runs it on the caller's
 * thread. fetch first asks RefusalReason, which relies on splitUrl and isLoopbackHost, and then
 * fills one WebResult. The worker shares only the request object with its owner: it writes result_
 * first and sets done_ last.
 */
#include "core/remote/WebRequest.h"

#include "core/remote/CurlLibrary.h"
#include "engine/base/Text.h"


#include <mutex>
#include <thread>

namespace Quorvel {
namespace {

// Settings and notices are a few KiB; anything far larger is not one of them.
constexpr size_t kMaxBody = 4u << 20;
constexpr long kConnectTimeoutSeconds = 10;
constexpr long kTotalTimeoutSeconds = 30;

struct UrlParts {
    std::string scheme, host;
    bool ok = false;
};

// Parses with libcurl's own URL parser, so the policy check and the transfer read an address
// alike. ok stays false for an empty or unparsable address and when no parser handle can be had,
// so callers refuse in every such case.
UrlParts splitUrl(const std::string& url) {
    UrlParts parts;
    if (url.empty()) return parts; // no address: nothing to open the library for
    const CurlLibrary* lib = CurlLibrary::Get();
    CURLU* h = lib ? lib->url() : nullptr;
    if (!h) return parts;
    // With flags 0 no scheme is guessed: "example.com/x" fails here instead of being taken as
    // http.
    if (lib->url_set(h, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (lib->url_get(h, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            lib->url_get(h, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            parts.scheme = Engine::LowerAscii(scheme);
            parts.host = Engine::LowerAscii(host);
            parts.ok = !parts.host.empty();
        }
        lib->free(scheme);
        lib->free(host);
    }
    lib->url_cleanup(h);
    return parts;
}

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8 written as a dotted address.
    if (host.rfind("127.", 0) != 0) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    return dots == 3;
}

// libcurl may call this many times per answer, so the limit applies to the sum of the pieces, not
// to one piece.
size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t n = size * count;
    if (body->size() + n > kMaxBody) return 0; // aborts the transfer
    body->append(data, n);
    return n;
}

struct PostBody {
    std::string body, contentType;
};

WebResult fetch(const std::string& url, const PostBody* post = nullptr) {
    WebResult r;
    if (std::string why = WebRequest::RefusalReason(url); !why.empty()) {
        r.Error = why;
        return r;
    }
    const CurlLibrary* lib = CurlLibrary::Get();
    CURL* curl = lib ? lib->easy_init() : nullptr;
    if (!curl) {
        r.Error = "cannot start an HTTP request";
        return r;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A POST answered with 302 therefore ends below as the error "HTTP 302", and its body goes to
    // no second address.
    lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, post ? 0L : 1L);
    curl_slist* headers = nullptr;
    if (post) {
        headers = lib->slist_append(headers, ("Content-Type: " + post->contentType).c_str());
        lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // libcurl does not copy this buffer, so `post` must outlive easy_perform. The explicit
        // size lets the body contain zero bytes.
        lib->easy_setopt(curl, CURLOPT_POSTFIELDS, post->body.data());
        lib->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->body.size()));
    }
    lib->easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    lib->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    lib->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    lib->easy_setopt(curl, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
    lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // worker thread: no SIGALRM for time-outs
    lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    lib->easy_setopt(curl, CURLOPT_WRITEDATA, &r.Text);
    const CURLcode code = lib->easy_perform(curl);
    // Must come before easy_cleanup, which ends the handle. The header list is freed only
    // afterwards, because the handle refers to it.
    lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.Status);
    lib->easy_cleanup(curl);
    lib->slist_free_all(headers);

    if (code != CURLE_OK) {
        r.Error = errbuf[0] ? std::string(errbuf) : std::string(lib->easy_strerror(code));
        // A short count from collect surfaces as this code, so the message names the size limit.
        if (code == CURLE_WRITE_ERROR) r.Error = "answer larger than " + std::to_string(kMaxBody) + " bytes";
        r.Text.clear();
        return r;
    }
    // A 404 keeps Status 404 but drops the server's error page, so Text is filled only on success.
    if (r.Status < 200 || r.Status >= 300) {
        r.Error = "HTTP " + std::to_string(r.Status);
        r.Text.clear();
        return r;
    }
    r.Ok = true;
    return r;
}

} // namespace

std::string WebRequest::RefusalReason(const std::string& url) {
    if (url.empty()) return "no address configured";
    const UrlParts parts = splitUrl(url);
    if (!parts.ok) return "not a valid address: " + url;
    if (parts.scheme == "https") return "";
    if (parts.scheme == "http" && isLoopbackHost(parts.host)) return "";
    return "refused address (https only): " + url;
}

bool WebRequest::IsHttps(const std::string& url) {
    const UrlParts parts = splitUrl(url);
    return parts.ok && parts.scheme == "https";
}

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
    // The constructor is private, which rules out std::make_shared. The thread's copy of req keeps
    // the object alive if the owner lets go early.
    std::shared_ptr<WebRequest> req(new WebRequest());
    (void)CurlLibrary::Get(); // opened on the calling (main) thread, before any worker uses it
    std::thread([req, url] {
        req->result_ = fetch(url);
        // The release store pairs with the acquire load in Done(): an owner that sees true also
        // sees the complete result_. Setting it before the assignment would break that.
        req->done_.store(true, std::memory_order_release);
    }).detach();
    return req;
}

WebResult WebRequest::GetNow(const std::string& url) { return fetch(url); }

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, std::string body, const std::string& contentType) {
    std::shared_ptr<WebRequest> req(new WebRequest());
    (void)CurlLibrary::Get();
    // The body is moved into the closure, which lives until fetch returns, so the pointer passed
    // to fetch stays valid.
    std::thread([req, url, post = PostBody{std::move(body), contentType}] {
        req->result_ = fetch(url, &post);
        req->done_.store(true, std::memory_order_release);
    }).detach();
    return req;
}

} // namespace Quorvel
