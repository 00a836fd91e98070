/*
 * Downloads or posts over HTTP with libcurl, either on a detached worker thread or directly on the
 * caller's. Each way ends in fetch, which checks the address first, runs one transfer with size
 * and time limits, and reports failure in the result's Error. The worker fills the request's
 * result and then sets its done flag, so the flag has to be seen before the result is read. Caller
 * and worker share ownership of the request.
 */
#include "core/remote/WebRequest.h"

#include "engine/base/Text.h"

#include <curl/curl.h>

#include <mutex>
#include <thread>

namespace Quorvel {
namespace {

// Settings and notices are a few KiB; anything far larger is not one of them.
constexpr size_t kMaxBody = 4u << 20;
constexpr long kConnectTimeoutSeconds = 10;
constexpr long kTotalTimeoutSeconds = 30;

// curl_global_init must not run twice at once on older libraries, so call_once guards it; fetch
// calls this too, because GetNow does not go through Get or Post.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlParts {
    std::string scheme, host;
    bool ok = false;
};

UrlParts splitUrl(const std::string& url) {
    UrlParts parts;
    CURLU* h = curl_url();
    if (!h) return parts;
    // With no flags set, curl rejects an address without a scheme, which leaves ok false.
    if (curl_url_set(h, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(h, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(h, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            parts.scheme = Engine::LowerAscii(scheme);
            parts.host = Engine::LowerAscii(host);
            parts.ok = !parts.host.empty();
        }
        // curl allocates both strings, so they are freed with curl_free, which accepts null when a
        // part was not read.
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(h);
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

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t n = size * count;
    // A body of exactly 4194304 bytes is accepted. One byte more returns 0, which curl reports as
    // CURLE_WRITE_ERROR, and fetch turns that code into the size message.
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
    globalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.Error = "cannot start an HTTP request";
        return r;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A POST does not follow redirects, so a 302 answer to one ends as the error "HTTP 302".
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, post ? 0L : 1L);
    curl_slist* headers = nullptr;
    if (post) {
        headers = curl_slist_append(headers, ("Content-Type: " + post->contentType).c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // curl does not copy the body, so post must outlive the transfer; the worker's lambda owns
        // it. The explicit size lets a body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post->body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // RefusalReason sees only the first address, so this is what holds redirects to https, even
    // when they start from a loopback http address.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // worker thread: no SIGALRM for time-outs
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.Text);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.Status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    if (code != CURLE_OK) {
        // The buffer has the more exact message but may be empty, and then curl's general text for
        // the code is used.
        r.Error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(code));
        if (code == CURLE_WRITE_ERROR) r.Error = "answer larger than " + std::to_string(kMaxBody) + " bytes";
        r.Text.clear();
        return r;
    }
    if (r.Status < 200 || r.Status >= 300) {
        r.Error = "HTTP " + std::to_string(r.Status);
        // The body of an error page is dropped, so failed results carry no text.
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
    std::shared_ptr<WebRequest> req(new WebRequest());
    globalInit(); // on the calling (main) thread, before any worker uses curl
    // The thread holds its own reference, so the request survives a caller that drops it. The
    // release store comes after the result is written, which makes the result visible to a thread
    // that reads true with acquire order.
    std::thread([req, url] {
        req->result_ = fetch(url);
        req->done_.store(true, std::memory_order_release);
    }).detach();
    return req;
}

// Blocks the calling thread until the transfer ends, for which the total limit is 30 seconds.
WebResult WebRequest::GetNow(const std::string& url) { return fetch(url); }

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, std::string body, const std::string& contentType) {
    std::shared_ptr<WebRequest> req(new WebRequest());
    globalInit();
    std::thread([req, url, post = PostBody{std::move(body), contentType}] {
        req->result_ = fetch(url, &post);
        req->done_.store(true, std::memory_order_release);
    }).detach();
    return req;
}

} // namespace Quorvel
