#pragma once
// The account layer against a local account server on 127.0.0.1 (a port it picks) that checks
// each call's HS256 token with the shared key and answers per path; the main dispatcher hands the
// replies over as in the program.
#include "account/net/Http.h"
#include "account/web/Jwt.h"
#include "account/web/WebClient.h"
#include "account/AccountHooks.h"
#include "core/Dispatcher.h"
#include "core/PlayerConfig.h"
#include "engine/app/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneObject.h"
#include "core/LogCapture.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QvTest {

class AccountServer {
public:
    explicit AccountServer(std::string key) : key_(std::move(key)) {
        server_.Post(R"(/web/.*)", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (port_ > 0 && !server_.is_running() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~AccountServer() {
        server_.stop();
        thread_.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void Reply(const std::string& path, nlohmann::json body, int status = 200) {
        std::lock_guard lock(mutex_);
        replies_[path] = {body.dump(), status};
    }
    void ReplyRaw(const std::string& path, std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        replies_[path] = {std::move(body), status};
    }
    // Answers calls of `path` with a 302 to `location` and no body.
    void Redirect(const std::string& path, std::string location) {
        std::lock_guard lock(mutex_);
        replies_[path] = {"", 302};
        locations_[path] = std::move(location);
    }

    struct Call {
        std::string path, contentType, appVer, token;
        bool signatureOk = false;
        nlohmann::ordered_json data; // the token's "data"
    };
    std::vector<Call> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    void answer(const httplib::Request& req, httplib::Response& res) {
        Call call;
        call.path = req.path;
        call.contentType = req.get_header_value("Content-Type");
        auto env = nlohmann::json::parse(req.body, nullptr, false);
        if (env.is_object() && env.contains("Token") && env["Token"].is_string()) {
            call.appVer = env.value("AppVer", "");
            call.token = env["Token"].get<std::string>();
            if (auto payload = Quorvel::Web::Jwt::VerifyHS256(call.token, key_)) {
                auto p = nlohmann::ordered_json::parse(*payload, nullptr, false);
                if (p.is_object() && p.contains("data")) {
                    call.signatureOk = true;
                    call.data = p["data"];
                }
            }
        }
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
        if (!call.signatureOk) {
            res.status = 403; // a wrong key or a forged token gets nothing
            return;
        }
        auto it = replies_.find(req.path);
        if (it == replies_.end()) {
            res.status = 404;
            return;
        }
        res.status = it->second.second;
        if (auto where = locations_.find(req.path); where != locations_.end()) {
            res.set_header("Location", where->second);
            return;
        }
        res.set_content(it->second.first, "application/json");
    }

    std::string key_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, std::pair<std::string, int>> replies_;
    std::map<std::string, std::string> locations_;
    std::vector<Call> calls_;
};

// The signing key the account tests share with their server (13 characters, as the setting is).
inline constexpr const char* kAccountKey = "k3y-0f-13-chr";

class AccountTest : public ::testing::Test {
protected:
    static constexpr const char* Key = kAccountKey;

    void SetUp() override {
        Engine::Application::ResetForTests();
        Engine::Prefs::DeleteAll();
        dispatcher = Engine::SceneObject::Create("Dispatcher")->AddComponent<Quorvel::Dispatcher>();
        Quorvel::Dispatcher::SetMain(dispatcher);
        Quorvel::PlayerConfig::SetQVWebURL(server.Base());
        Quorvel::Web::WebClient::SetKIP(Key);
        Quorvel::Account::AccountHooks::Reset();
        auto& hooks = Quorvel::Account::AccountHooks::Get();
        hooks.ShowDlg = [this](const std::string& t, const std::string& m) { dialogs.push_back(t + "|" + m); };
        hooks.ShowToast = [this](const std::string& m, float) { toasts.push_back(m); };
    }
    void TearDown() override {
        Quorvel::Account::SetStallLimitSeconds(0); // a test that shortened it
        Quorvel::Account::AccountHooks::Reset();
        Quorvel::Dispatcher::SetMain(nullptr);
        Engine::Application::ResetForTests();
        Engine::Prefs::DeleteAll();
    }

    // Frames until `done` holds; false after `patience` (ten seconds) of wall time.
    bool StepUntil(const std::function<bool()>& done, std::chrono::seconds patience = std::chrono::seconds(10)) {
        const auto limit = std::chrono::steady_clock::now() + patience;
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
    void Wait(const std::shared_future<void>& f) {
        ASSERT_TRUE(StepUntil([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    }

    AccountServer server{Key};
    Quorvel::Dispatcher* dispatcher = nullptr;
    std::vector<std::string> dialogs, toasts;
};

} // namespace QvTest
