/*
 * Holds one JSON object of settings and answers typed reads from it. Initialize loads the cache
 * and sign-in follows; a fetch before both throws. A fetch only queues an entry, and the values
 * stay as they are until Poll finds it finished and passes the answer to complete, which takes new
 * values from the answer, else the cache, else an empty object. Subscribers are told after that,
 * so a handler already reads the new values. The queue and values have no lock, as a download's
 * worker thread writes only to its own request.
 */
#include "core/remote/HttpRemoteConfig.h"

#include "core/remote/JsonInt.h"

#include "engine/log/Log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace Quorvel {
namespace {

// Bytes outside the unreserved set become a percent sign and two hex digits, high half first: '&'
// is 0x26, so 0x26 >> 4 picks '2', 0x26 & 15 picks '6', and the output is %26. Reading the text as
// unsigned char keeps the index within 0 to 15 for bytes from 0x80 up.
std::string percentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

HttpRemoteConfig::HttpRemoteConfig(std::string address, std::string cacheFile)
    : address_(std::move(address)), cacheFile_(std::move(cacheFile)) {}

void HttpRemoteConfig::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    if (cacheFile_.empty()) return;
    std::ifstream in(cacheFile_, std::ios::binary);
    if (!in) return; // no earlier fetch
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, broken text parses to a discarded value, which fails the object
    // test below just as an array would.
    nlohmann::json cached = nlohmann::json::parse(text.str(), nullptr, false);
    if (cached.is_object()) cached_ = std::move(cached);
    else Engine::Log::Warning("remote settings cache is not a JSON object, ignored: " + cacheFile_);
}

bool HttpRemoteConfig::IsSignedIn() const { return signedIn_; }

void HttpRemoteConfig::SignInAnonymously() {
    if (!initialized_) throw std::runtime_error("remote settings: sign-in before the services are initialised");
    signedIn_ = true;
}

void HttpRemoteConfig::SetEnvironmentID(const std::string& id) { environmentID_ = id; }

int HttpRemoteConfig::SubscribeFetchCompleted(FetchCompleted handler) {
    const int id = nextHandler_++;
    handlers_.emplace(id, std::move(handler));
    return id;
}

void HttpRemoteConfig::Unsubscribe(int id) { handlers_.erase(id); }

std::string HttpRemoteConfig::RequestAddress() const {
    if (environmentID_.empty() || address_.empty()) return address_;
    // A query that is already there is extended: x.json?v=2 becomes x.json?v=2&environmentId=dev,
    // while x.json becomes x.json?environmentId=dev.
    const char sep = address_.find('?') == std::string::npos ? '?' : '&';
    return address_ + sep + "environmentId=" + percentEncode(environmentID_);
}

void HttpRemoteConfig::FetchConfigs(const nlohmann::json&, const nlohmann::json&) {
    if (!initialized_) throw std::runtime_error("remote settings: fetch before the services are initialised");
    if (!signedIn_) throw std::runtime_error("remote settings: fetch before signing in");
    pending_.push_back(address_.empty() ? nullptr : WebRequest::Get(RequestAddress()));
}

void HttpRemoteConfig::Poll() {
    // Announced in the order asked; a later fetch that finished first waits for the earlier one.
    while (!pending_.empty() && (!pending_.front() || pending_.front()->Done())) {
        std::shared_ptr<WebRequest> req = std::move(pending_.front());
        // The entry leaves the queue before the handlers run, because a handler may call
        // FetchConfigs and grow the vector. A null entry queued that way is completed by this same
        // loop.
        pending_.erase(pending_.begin());
        complete(req ? &req->Result() : nullptr);
    }
}

void HttpRemoteConfig::complete(const WebResult* result) {
    ConfigResponse response;
    nlohmann::json fetched;
    if (result && result->Ok) {
        fetched = nlohmann::json::parse(result->Text, nullptr, false);
        if (!fetched.is_object()) Engine::Log::Warning("remote settings fetch failed: the answer is not a JSON object");
    } else if (result) {
        Engine::Log::Warning("remote settings fetch failed: " + result->Error);
    }
    if (fetched.is_object()) {
        values_ = std::move(fetched);
        response.Origin = EConfigOrigin::Remote;
        writeCache();
    } else if (cached_.is_object()) {
        // Copied, not moved, so that a later failed fetch can fall back on it again.
        values_ = cached_;
        response.Origin = EConfigOrigin::Cached;
    } else {
        values_ = nlohmann::json::object();
        response.Origin = EConfigOrigin::Default;
    }

    // Handlers are called from a copy, so one of them may subscribe or unsubscribe without
    // breaking the iteration; a handler removed during this round is still called in it.
    std::vector<FetchCompleted> handlers;
    for (auto& [id, h] : handlers_) handlers.push_back(h);
    for (auto& h : handlers) {
        try {
            if (h) h(response);
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("remote settings handler failed: ") + e.what());
        }
    }
}

void HttpRemoteConfig::writeCache() const {
    if (cacheFile_.empty()) return;
    namespace fs = std::filesystem;
    const fs::path target(cacheFile_);
    const fs::path temp = target.string() + ".tmp";
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    {
        // The enclosing block closes the file before the rename below. A folder that could not be
        // created shows up here as a failed open.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << values_.dump();
        if (!out) {
            Engine::Log::Warning("cannot write the remote settings cache: " + temp.string());
            return;
        }
    }
    // A whole file or the previous one, never half of one.
    fs::rename(temp, target, ec);
    if (ec) Engine::Log::Warning("cannot write the remote settings cache: " + ec.message());
}

const nlohmann::json* HttpRemoteConfig::find(const std::string& key) const {
    // The returned pointer leads into values_, so it must not be kept past the next completed
    // fetch, which replaces them.
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &*it;
}

std::string HttpRemoteConfig::GetJson(const std::string& key, const std::string& defaultValue) const {
    const nlohmann::json* v = find(key);
    if (!v) return defaultValue;
    return v->is_string() ? v->get<std::string>() : v->dump();
}

std::string HttpRemoteConfig::GetString(const std::string& key, const std::string& defaultValue) const {
    const nlohmann::json* v = find(key);
    return v && v->is_string() ? v->get<std::string>() : defaultValue;
}

int HttpRemoteConfig::GetInt(const std::string& key, int defaultValue) const {
    const nlohmann::json* v = find(key);
    if (!v) return defaultValue;
    // A value of 3.0, "5" or 3000000000 gives the default: the first two are not JSON integers and
    // the third does not fit in an int.
    return JsonInt(*v).value_or(defaultValue);
}

bool HttpRemoteConfig::GetBool(const std::string& key, bool defaultValue) const {
    const nlohmann::json* v = find(key);
    return v && v->is_boolean() ? v->get<bool>() : defaultValue;
}

std::string HttpRemoteConfig::ConfigJson() const { return values_.dump(); }

} // namespace Quorvel
