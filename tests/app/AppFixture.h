#pragma once
// The application object run the way the executable runs it: the main scene built, frames
// stepped headless, quit through the engine's shutdown. Each test starts from empty settings
// and empty project and font folders.
#include "app/App.h"
#include "ui/hooks/AppHooks.h"
#include "core/Context.h"
#include "core/Env.h"
#include "core/LogCapture.h"
#include "engine/app/Application.h"
#include "engine/gpu/GfxContext.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Scene.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "ops/OPManager.h"
#include "project/FileManager.h"
#include "support/Gpu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace QvTest {

namespace fs = std::filesystem;
using Quorvel::App;
using Quorvel::EUIState;
using Quorvel::Logic::ENode;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeGroup;
using Quorvel::UI::AppHooks;

using QvTest::SharedGfx;

class AppTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        SharedGfx();
        Engine::Application::ResetForTests();
        Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
        Engine::Prefs::DeleteAll();
        std::error_code ec;
        fs::remove_all(Quorvel::Env::ProjectBaseDir(), ec);
        fs::remove_all(Quorvel::Env::FontDir(), ec);
        Quorvel::Project::FileManager::SetReadOnlyDataDir("");
        Quorvel::UI::AppHooks::Reset();
        App::OPMgr().ClearUndoStack();
        App::OPMgr().ClearRedoStack();
        log = std::make_unique<LogCapture>();
    }
    void TearDown() override {
        Engine::Application::ResetForTests();
        Engine::Input::Reset();
        Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
        Quorvel::Project::FileManager::SetReadOnlyDataDir("");
        Quorvel::UI::AppHooks::Reset();
        Quorvel::OpenProject::Current().Context.reset();
        log.reset();
    }

    // Creation phase only (the scene object and its Awake).
    App* Create(const std::string& project = "") {
        app = App::CreateMainScene(project);
        return app;
    }
    // Creation, then `frames` frames (the first one runs the start phase).
    App* Launch(int frames = 1, const std::string& project = "") {
        Create(project);
        for (int i = 0; i < frames; ++i) Engine::Application::Step();
        return app;
    }
    // The engine's quit: the quit hooks, then the scene torn down.
    void Quit() {
        Engine::Application::Shutdown();
        app = nullptr;
    }

    // A plain layer of `duration` seconds under `parent`.
    static std::shared_ptr<Node> AddLayer(const std::shared_ptr<Node>& parent, float duration = 10.0f) {
        auto n = Node::New<Node>(ENode::Normal);
        n->TimeLine->Duration = duration;
        n->TimeLine->End = duration;
        parent->AddChild(n);
        return n;
    }

    // Project-log lines (the "(state)" suffix included) in the order they were logged.
    std::vector<std::string> InfoLines() const { return log->Of(Engine::LogType::Log); }
    int IndexOf(const std::string& prefix) const {
        auto lines = InfoLines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    }

    App* app = nullptr;
    std::unique_ptr<LogCapture> log;
};

} // namespace QvTest
