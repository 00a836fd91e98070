/*
 * Carries a request object to the account server and its reply back to the caller. PostRaw builds
 * the signed body on the calling thread, sends it from a detached worker, and posts the outcome to
 * the main thread, where the reply is parsed and one of the two callbacks runs. The worker owns
 * its copies of the request data and callbacks, so the caller's request object may be gone by the
 * time the answer arrives.
 */
#include "account/web/WebClient.h"

#include "account/SettingMissing.h"
#include "account/MainThread.h"
#include "account/net/Http.h"
#include "core/Logger.h"
#include "core/PlayerConfig.h"
#include "engine/base/Utf8.h"
#include "engine/prefs/Prefs.h"

#include <thread>

namespace Quorvel::Web {
namespace {

constexpr size_t kMaxLocationChars = 200;

// Redirects are not followed (the address is a setting, checked once): say where the server
// pointed instead of reading its empty answer as a broken reply.
std::string RedirectError(const Account::HttpResponse& res) {
    // The cut is decided on the raw header length, before control characters are dropped: a
    // 201-byte location keeps its first 200 bytes and gains "...".
    const std::string location = res.Header("location");
    std::string where = Engine::Utf8::WithoutControls(location.substr(0, kMaxLocationChars));
    if (location.size() > kMaxLocationChars) where += "...";
    return "the server redirected the request (HTTP " + std::to_string(res.Status) + ")" +
           (where.empty() ? std::string() : " to " + where) + ", which is not followed; check the server address";
}

} // namespace

std::string WebClient::MainURL() { return PlayerConfig::QVWebURL(); }
std::string WebClient::KIP() { return Engine::Prefs::GetString("QVWebKey", ""); }
void WebClient::SetKIP(const std::string& key) { Engine::Prefs::SetString("QVWebKey", key); }

std::string WebClient::ConfigurationProblem() {
    // The address is checked first, so with both settings missing the message names the address
    // and the key is reported on the next attempt.
    if (MainURL().empty()) return Account::SettingMissing("_info_unset_QVWebURL");
    if (KIP().empty()) return Account::SettingMissing("_info_unset_QVWebKey");
    return "";
}

std::shared_future<void> WebClient::PostRaw(const Protocol::Req& req, Parser parse,
                                            std::function<void(Protocol::Res&)> cb,
                                            std::function<void(const std::string&)> errorCB) {
    // Both lambdas carry the promise, and a promise cannot be copied, so it is shared through a
    // pointer.
    auto finished = std::make_shared<std::promise<void>>();
    std::shared_future<void> future = finished->get_future().share();
    Account::HttpRequest http;
    http.Method = "POST";
    http.Url = req.API();
    http.Headers = {{"Content-Type", "application/json"}};
    // Serialized before the thread starts, because `req` is a reference that may not outlive this
    // call.
    http.Body = req.BuildReq().ToJson().dump();
    // 1u << 20 is 1,048,576 bytes, or 1 MiB.
    http.MaxResponseBytes = 1u << 20;
    std::thread([http = std::move(http), parse = std::move(parse), cb = std::move(cb), errorCB = std::move(errorCB),
                 finished]() mutable {
        Account::HttpResponse res = Account::HttpSend(http);
        Account::PostToMain([http = std::move(http), res = std::move(res), parse = std::move(parse), cb = std::move(cb),
                             errorCB = std::move(errorCB), finished] {
            // Marks the future ready when this task leaves by any path: error return, normal end
            // or a throwing callback. Blocking the main thread on the future would hold up the
            // very task that completes it.
            struct Done {
                std::shared_ptr<std::promise<void>> p;
                ~Done() { p->set_value(); }
            } done{finished};
            // A 302 gets the redirect text, a 404 becomes "HTTP 404", and a request without an
            // answer reports the transport's own error.
            if (!res.Transported || res.Status >= 300) {
                const std::string error = !res.Transported   ? res.Error
                                          : res.Status < 400 ? RedirectError(res)
                                                             : "HTTP " + std::to_string(res.Status);
                // Never the body: it carries the token.
                Logger::LogError("Error sending request to server:" + error + ":\n" + http.Url);
                if (errorCB) errorCB("request_error:" + error);
                return;
            }
            std::shared_ptr<Protocol::Res> reply;
            try {
                if (res.Body.empty()) throw std::runtime_error("empty reply");
                reply = parse(res.Body);
                // Set after parsing but before OnPostProcess, so that hook can already read the
                // raw body.
                reply->Response = res.Body;
                // Inside the try, so an exception from post-processing also ends as
                // "server_error:" and `cb` is not called. A sign-in reply has therefore stored its
                // account data before `cb` sees it.
                reply->OnPostProcess();
            } catch (const std::exception& e) {
                Logger::LogError(std::string(e.what()) + "\n" + Account::MaskForLog(res.Body));
                if (errorCB) errorCB("server_error:" + std::string(e.what()) + "\n" + res.Body);
                return;
            }
            // Outside the try, so an exception from the caller's own callback is not reported as a
            // server error.
            cb(*reply);
        });
    }).detach();
    return future;
}

} // namespace Quorvel::Web
