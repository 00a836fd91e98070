#pragma once
// HTTP GET of a small text document (settings, notices), or a POST of a body (user reports), on
// a background thread. Only https with
// certificate and host checks is used, except that plain http is allowed to a loopback address
// (a local test server); redirects stay on https. The owner polls Done() on the main thread, so
// every reaction to the answer runs there.
#include <atomic>
#include <memory>
#include <string>

namespace Quorvel {

struct WebResult {
    bool Ok = false;
    long Status = 0;   // HTTP status; 0 when no answer arrived
    std::string Text;  // the body on success
    std::string Error; // why it failed, in English
};

class WebRequest {
public:
    // Starts the download at once; an address that the policy refuses fails without a request.
    static std::shared_ptr<WebRequest> Get(const std::string& url);
    // The same, waiting for the answer on the calling thread.
    static WebResult GetNow(const std::string& url);
    // A POST of `body` as `contentType`, under the same address policy; redirects are not followed.
    static std::shared_ptr<WebRequest> Post(const std::string& url, std::string body, const std::string& contentType);

    // Why `url` may not be fetched ("" when it may): not https and not a loopback http address.
    static std::string RefusalReason(const std::string& url);
    // An https address with a host.
    static bool IsHttps(const std::string& url);

    bool Done() const { return done_.load(std::memory_order_acquire); }
    // Valid once Done() is true.
    const WebResult& Result() const { return result_; }

private:
    WebRequest() = default;
    std::atomic<bool> done_{false};
    WebResult result_;
};

} // namespace Quorvel
