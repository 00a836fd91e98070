#pragma once
// The remote-settings components run on a bare scene against documents served by a local HTTP
// server, with the real settings store and an injected real-time clock.
#include "core/LogCapture.h"
#include "core/Logger.h"
#include "core/PlayerConfig.h"
#include "core/StringCipher.h"
#include "core/remote/HttpRemoteConfig.h"
#include "core/remote/RemoteBuildSettings.h"
#include "core/remote/RemoteConfigService.h"
#include "core/remote/RemoteSettingsHooks.h"
#include "engine/app/Application.h"
#include "engine/app/Time.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneObject.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QvTest {

using namespace Quorvel;
using nlohmann::json;

// An HTTP server on 127.0.0.1 with fixed answers per path. A path can be held: its requests wait
// until Release(). Every request is counted and its query string kept.
class LocalServer {
public:
    LocalServer() {
        // One handler for every path, set before serving starts (the handler list is not
        // thread-safe); the answers live in `routes_`.
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the loop runs would be lost and the join would wait for ever.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (port_ > 0 && !server_.is_running() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        Release();
        server_.stop();
        thread_.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    void Serve(const std::string& path, std::string body, int status = 200, bool held = false) {
        std::lock_guard lock(mutex_);
        routes_[path] = Route{std::move(body), status, held};
    }
    void Release() {
        std::lock_guard lock(mutex_);
        open_ = true;
        released_.notify_all();
    }
    int Hits(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto it = hits_.find(path);
        return it == hits_.end() ? 0 : it->second;
    }
    std::string Query(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto it = queries_.find(path);
        return it == queries_.end() ? "" : it->second;
    }

private:
    void answer(const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        const std::string& path = req.path;
        hits_[path]++;
        queries_[path] = req.params.empty() ? "" : req.params.begin()->first + "=" + req.params.begin()->second;
        auto it = routes_.find(path);
        if (it == routes_.end()) {
            res.status = 404;
            return;
        }
        Route route = it->second;
        if (route.held) released_.wait(lock, [this] { return open_; });
        res.status = route.status;
        res.set_content(route.body, "application/json");
    }

    struct Route {
        std::string body;
        int status = 200;
        bool held = false;
    };
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
    std::map<std::string, std::string> queries_;
};

// The service's cache file in the test's data folder.
inline std::string CacheFile() {
    return (std::filesystem::path(Engine::Platform::PersistentDataPath()) / HttpRemoteConfig::CacheFileName).string();
}

// What the screens were asked to do.
struct Screens {
    std::vector<std::string> notices;        // NoticeView.Open
    std::vector<std::string> overlayNotices; // UINotice.Activate
    int campaignRefreshes = 0;
    int homeRefreshes = 0;
    struct Question {
        bool warning;
        std::string title, text, ok, cancel;
        std::function<void()> onOk;
    };
    std::vector<Question> questions;
    std::vector<std::string> openedUrls;
};

class RemoteFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Application::ResetForTests();
        Engine::Time::SetClock([this] { return now; });
        Engine::Prefs::DeleteAll();
        std::filesystem::remove(CacheFile());
        RemoteConfigService::SetShared(nullptr);
        Logger::Init();
        log = std::make_unique<LogCapture>();

        RemoteSettingsHooks::Reset();
        auto& h = RemoteSettingsHooks::Get();
        h.Language = [this] { return language; };
        h.OpenNotice = [this](const std::string& t) { screens.notices.push_back(t); };
        h.ActivateNotice = [this](const std::string& t) { screens.overlayNotices.push_back(t); };
        h.RefreshCampaignBanner = [this] { screens.campaignRefreshes++; };
        h.RefreshHomeButtons = [this] { screens.homeRefreshes++; };
        h.Ask = [this](const std::string& title, const std::string& text, const std::string& ok,
                       const std::string& cancel, std::function<void()> onOk) {
            screens.questions.push_back({false, title, text, ok, cancel, std::move(onOk)});
        };
        Engine::Platform::SetURLOpener([this](const std::string& url) {
            screens.openedUrls.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        Engine::Application::ResetForTests();
        Engine::Time::SetClock(nullptr);
        Engine::Platform::SetURLOpener(nullptr);
        RemoteSettingsHooks::Reset();
        RemoteConfigService::SetShared(nullptr);
        log.reset();
        Engine::Prefs::DeleteAll();
        std::filesystem::remove(CacheFile());
    }

    // A service over the server's document at `path` ("" for no address) and the real cache file.
    std::shared_ptr<HttpRemoteConfig> Service(const std::string& address) {
        return std::make_shared<HttpRemoteConfig>(address, CacheFile());
    }

    // A service that never answers (for components whose methods a test calls itself).
    static std::shared_ptr<IRemoteConfig> Silent() {
        struct Silent : HttpRemoteConfig {
            Silent() : HttpRemoteConfig("", "") {}
            void FetchConfigs(const json&, const json&) override {}
        };
        return std::make_shared<Silent>();
    }

    // A scene object carrying a component of type T that asks `service`.
    template <class T>
    T* Add(std::shared_ptr<IRemoteConfig> service) {
        T* c = Engine::SceneObject::Create("Remote")->AddComponent<T>();
        c->SetService(std::move(service));
        return c;
    }

    // Frames until `done` holds; fails after a few seconds of wall time.
    bool StepUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            Engine::Application::Step();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Application::Step();
    }

    // Does any log line contain `part`?
    bool Logged(const std::string& part) const { return log->Contains(part); }

    static std::string Encipher(const std::string& plain) {
        return StringCipher::Encrypt(plain, PlayerConfig::CipherPassPhrase());
    }

    double now = 1000.0;
    ELanguage language = ELanguage::Chinese;
    Screens screens;
    std::unique_ptr<LogCapture> log;
};

} // namespace QvTest
