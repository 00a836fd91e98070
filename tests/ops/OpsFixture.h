#pragma once
// A project tree as a new project has it, a fresh operation manager and updater, the project log
// running (so "[OP]" lines reach the engine log) and the editor hooks at their stand-ins.
#include "core/LogCapture.h"
#include "core/Logger.h"
#include "engine/serial/Serializer.h"
#include "nodes/TreeFixture.h"
#include "ops/DataUpdater.h"
#include "ops/EditorHooks.h"
#include "ops/OPManager.h"
#include "support/Text.h"

#include <memory>
#include <string>

namespace QvTest {

using QvTest::SameText;

class OpsTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        Quorvel::Ops::EditorHooks::Reset();
        Quorvel::Logger::Init();
        manager = std::make_unique<Quorvel::Ops::OPManager>();
        updater = std::make_unique<Quorvel::Ops::DataUpdater>(*manager);
    }
    void TearDown() override {
        updater.reset();
        manager.reset();
        Quorvel::Logger::Destroy();
        Quorvel::Ops::EditorHooks::Reset();
        TreeTest::TearDown();
    }

    std::string Text() const { return Engine::Serial::Serialize(*root); }
    // Steps frames until the queue is idle.
    void Run() { ASSERT_TRUE(manager->RunAll()); }
    void Undo() {
        manager->Undo();
        Run();
    }
    void Redo() {
        manager->Redo();
        Run();
    }

    LogCapture log;
    std::unique_ptr<Quorvel::Ops::OPManager> manager;
    std::unique_ptr<Quorvel::Ops::DataUpdater> updater;
};

} // namespace QvTest
