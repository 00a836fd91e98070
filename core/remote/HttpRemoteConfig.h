#pragma once
// The remote configuration service served by one JSON object of key/values at an address (a
// setting). A fetch downloads it on a background thread; the values of a successful fetch are
// written to a cache file, which the next run reports as cached values when its own fetch fails.
// An empty address means no service is configured: a fetch then completes with the cached
// values, or with none.
#include "core/remote/IRemoteConfig.h"
#include "core/remote/WebRequest.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quorvel {

class HttpRemoteConfig : public IRemoteConfig {
public:
    static constexpr const char* CacheFileName = "remote_config_cache.json";

    // `cacheFile` "" keeps nothing between runs.
    HttpRemoteConfig(std::string address, std::string cacheFile);

    void Initialize() override;
    bool IsSignedIn() const override;
    void SignInAnonymously() override;
    void SetEnvironmentID(const std::string& id) override;
    int SubscribeFetchCompleted(FetchCompleted handler) override;
    void Unsubscribe(int id) override;
    void FetchConfigs(const nlohmann::json& userAttributes, const nlohmann::json& appAttributes) override;
    void Poll() override;

    std::string GetJson(const std::string& key, const std::string& defaultValue) const override;
    std::string GetString(const std::string& key, const std::string& defaultValue) const override;
    int GetInt(const std::string& key, int defaultValue) const override;
    bool GetBool(const std::string& key, bool defaultValue) const override;
    std::string ConfigJson() const override;

    // The address a fetch asks (the environment id as a query parameter).
    std::string RequestAddress() const;

private:
    const nlohmann::json* find(const std::string& key) const;
    void complete(const WebResult* result);
    void writeCache() const;

    std::string address_;
    std::string cacheFile_;
    std::string environmentID_;
    bool initialized_ = false;
    bool signedIn_ = false;
    nlohmann::json cached_; // object, or null without a cache
    nlohmann::json values_ = nlohmann::json::object();

    // Fetches in the order they were asked; null for one that needs no request.
    std::vector<std::shared_ptr<WebRequest>> pending_;
    std::map<int, FetchCompleted> handlers_;
    int nextHandler_ = 1;
};

} // namespace Quorvel
