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
    : _address(std::move(address)), _cacheFile(std::move(cacheFile)) {}

void HttpRemoteConfig::Initialize() {
    if (_initialized) return;
    _initialized = true;
    if (_cacheFile.empty()) return;
    std::ifstream in(_cacheFile, std::ios::binary);
    if (!in) return; // no earlier fetch
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json cached = nlohmann::json::parse(text.str(), nullptr, false);
    if (cached.is_object())
        _cached = std::move(cached);
    else
        Engine::Log::Warning("remote settings cache is not a JSON object, ignored: " + _cacheFile);
}

bool HttpRemoteConfig::IsSignedIn() const { return _signedIn; }

void HttpRemoteConfig::SignInAnonymously() {
    if (!_initialized) throw std::runtime_error("remote settings: sign-in before the services are initialised");
    _signedIn = true;
}

void HttpRemoteConfig::SetEnvironmentID(const std::string& id) { _environmentID = id; }

int HttpRemoteConfig::SubscribeFetchCompleted(FetchCompleted handler) {
    const int id = _nextHandler++;
    _handlers.emplace(id, std::move(handler));
    return id;
}

void HttpRemoteConfig::Unsubscribe(int id) { _handlers.erase(id); }

std::string HttpRemoteConfig::RequestAddress() const {
    if (_environmentID.empty() || _address.empty()) return _address;
    const char sep = _address.find('?') == std::string::npos ? '?' : '&';
    return _address + sep + "environmentId=" + percentEncode(_environmentID);
}

void HttpRemoteConfig::FetchConfigs(const nlohmann::json&, const nlohmann::json&) {
    if (!_initialized) throw std::runtime_error("remote settings: fetch before the services are initialised");
    if (!_signedIn) throw std::runtime_error("remote settings: fetch before signing in");
    _pending.push_back(_address.empty() ? nullptr : WebRequest::Get(RequestAddress()));
}

void HttpRemoteConfig::Poll() {
    // Announced in the order asked; a later fetch that finished first waits for the earlier one.
    while (!_pending.empty() && (!_pending.front() || _pending.front()->Done())) {
        std::shared_ptr<WebRequest> req = std::move(_pending.front());
        _pending.erase(_pending.begin());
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
        _values = std::move(fetched);
        response.Origin = EConfigOrigin::Remote;
        writeCache();
    } else if (_cached.is_object()) {
        _values = _cached;
        response.Origin = EConfigOrigin::Cached;
    } else {
        _values = nlohmann::json::object();
        response.Origin = EConfigOrigin::Default;
    }

    std::vector<FetchCompleted> handlers;
    for (auto& [id, h] : _handlers) handlers.push_back(h);
    for (auto& h : handlers) {
        try {
            if (h) h(response);
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("remote settings handler failed: ") + e.what());
        }
    }
}

void HttpRemoteConfig::writeCache() const {
    if (_cacheFile.empty()) return;
    namespace fs = std::filesystem;
    const fs::path target(_cacheFile);
    const fs::path temp = target.string() + ".tmp";
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << _values.dump();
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
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : &*it;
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
    return JsonInt(*v).value_or(defaultValue);
}

bool HttpRemoteConfig::GetBool(const std::string& key, bool defaultValue) const {
    const nlohmann::json* v = find(key);
    return v && v->is_boolean() ? v->get<bool>() : defaultValue;
}

std::string HttpRemoteConfig::ConfigJson() const { return _values.dump(); }

} // namespace Quorvel
