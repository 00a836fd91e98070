#pragma once
// The remote configuration service as the settings components use it: set-up, anonymous
// sign-in, environments, a fetch whose completion is announced to subscribers, and typed reads
// by key with a default. Notifications and reads happen on the main thread: the owner calls
// Poll() once per frame and completed fetches are announced from there. Set-up, sign-in and
// fetch report failure by throwing std::exception.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Quorvel {

// Where the values of the last completed fetch came from.
enum class EConfigOrigin : int {
    Default = 0, // nothing fetched and nothing cached: every read gives its default
    Cached = 1,  // values kept from an earlier run
    Remote = 2,  // values fetched in this run
};

struct ConfigResponse {
    EConfigOrigin Origin = EConfigOrigin::Default;
};

class IRemoteConfig {
public:
    using FetchCompleted = std::function<void(const ConfigResponse&)>;

    virtual ~IRemoteConfig() = default;

    virtual void Initialize() = 0;
    virtual bool IsSignedIn() const = 0;
    virtual void SignInAnonymously() = 0;
    virtual void SetEnvironmentID(const std::string& id) = 0;
    // Returns an id for Unsubscribe.
    virtual int SubscribeFetchCompleted(FetchCompleted handler) = 0;
    virtual void Unsubscribe(int id) = 0;
    virtual void FetchConfigs(const nlohmann::json& userAttributes, const nlohmann::json& appAttributes) = 0;
    // Announces the fetches that finished since the last call.
    virtual void Poll() = 0;

    // A value as JSON text (a string value is returned as it stands).
    virtual std::string GetJson(const std::string& key, const std::string& defaultValue) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) const = 0;
    virtual int GetInt(const std::string& key, int defaultValue) const = 0;
    virtual bool GetBool(const std::string& key, bool defaultValue) const = 0;
    // Every current value as one JSON object text.
    virtual std::string ConfigJson() const = 0;
};

} // namespace Quorvel
