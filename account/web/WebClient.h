#pragma once
// The one door to the account server: a POST of a request's signed envelope on a worker thread,
// whose reply is parsed, post-processed and handed to the callback on the main thread. A failed
// transport (no answer, or a status of 400 or more) or an unreadable reply goes to the error
// callback instead, with an error line in the engine log that never carries the token, and the
// reply body only cut short and masked.
#include "account/web/Protocol.h"

#include <functional>
#include <future>
#include <memory>
#include <string>

namespace Quorvel::Web {

class WebClient {
public:
    // The account server's base address (setting "QVWebURL"); no "/" is added.
    static std::string MainURL();
    // The token signing key, a setting shared with the server ("QVWebKey"); none ships.
    static std::string KIP();
    static void SetKIP(const std::string& key);
    // Why a call cannot be made with the current settings ("" when it can), in words.
    static std::string ConfigurationProblem();

    // Sends `req`; `cb` gets the parsed reply, `errorCB` (may be null) "request_error:..." or
    // "server_error:...". The future is ready once a callback ran.
    template <class T>
    static std::shared_future<void> Post(const Protocol::Req& req, std::function<void(T&)> cb,
                                         std::function<void(const std::string&)> errorCB) {
        auto parse = [](const std::string& body) -> std::shared_ptr<Protocol::Res> {
            auto res = std::make_shared<T>();
            res->Parse(body);
            return res;
        };
        auto done = [cb = std::move(cb)](Protocol::Res& res) { cb(static_cast<T&>(res)); };
        return PostRaw(req, parse, done, std::move(errorCB));
    }

private:
    using Parser = std::function<std::shared_ptr<Protocol::Res>(const std::string&)>;
    static std::shared_future<void> PostRaw(const Protocol::Req& req, Parser parse,
                                            std::function<void(Protocol::Res&)> cb,
                                            std::function<void(const std::string&)> errorCB);
};

} // namespace Quorvel::Web
