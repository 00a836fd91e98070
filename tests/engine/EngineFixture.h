/*
 * Steps the engine by hand and keeps text traces that tests can compare. SetUp resets the
 * application before it starts listening, and TearDown stops listening before it resets again, so
 * neither clean-up ends up in logs_. Derived fixtures that override either method have to call the
 * base version. Recorder components write to a journal passed in by the test, which makes the
 * order of hooks across several objects visible.
 */
#pragma once
// Shared by the engine tests: a clean scene, clock and input per test, a hook recorder and a
// log capture.
#include "engine/app/Application.h"
#include "engine/app/Time.h"
#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace QvTest {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Application::ResetForTests();
        logId_ = Engine::Log::AddListener([this](Engine::LogType t, std::string_view m, std::string_view) {
            // Messages can arrive from worker threads, so the listener shares this mutex with
            // Logged and LogCount.
            std::lock_guard lock(logMutex_);
            // The type name is stored as a prefix, so a searched fragment may include it.
            logs_.emplace_back(std::string(Engine::ToString(t)) + ": " + std::string(m));
        });
    }
    void TearDown() override {
        Engine::Log::RemoveListener(logId_);
        Engine::Application::ResetForTests();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Application::Step();
    }
    bool Logged(const std::string& fragment) {
        std::lock_guard lock(logMutex_);
        for (auto& l : logs_)
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }
    // Counts matching messages, not occurrences: a message holding the fragment twice adds one.
    int LogCount(const std::string& fragment) {
        std::lock_guard lock(logMutex_);
        int n = 0;
        for (auto& l : logs_)
            if (l.find(fragment) != std::string::npos) ++n;
        return n;
    }

    // Outlives the scene objects of a test: TearDown's clean-up still runs their hooks.
    std::vector<std::string> journal;

private:
    int logId_ = 0;
    std::mutex logMutex_;
    std::vector<std::string> logs_;
};

// Writes "name:Hook" for every hook into a shared journal; optional actions per hook.
class Recorder : public Engine::Behaviour {
public:
    // The journal is borrowed, not owned, and has to outlive the component because OnDestroy still
    // writes to it.
    Recorder(std::vector<std::string>* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    std::function<void(Recorder&)> onUpdate, onAwake, onLateUpdate;

    void Awake() override {
        // The hook is noted before its action runs, so entries made by the action come after it in
        // the journal.
        note("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override {
        note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        note("LateUpdate");
        if (onLateUpdate) onLateUpdate(*this);
    }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
    void OnApplicationPause(bool p) override { note(p ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { note("Quit"); }

private:
    void note(const char* hook) { journal_->push_back(name_ + ":" + hook); }
    std::vector<std::string>* journal_;
    std::string name_;
};

} // namespace QvTest
