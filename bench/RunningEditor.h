#pragma once
// The editor benchmarks' set-up: the editor as the program starts it, without a window, and a
// shape layer added to its project the way the New layer menu adds one.
#include "app/App.h"
#include "app/InstallProgram.h"
#include "core/Env.h"
#include "engine/app/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UiHarness.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "tests/support/Gpu.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/editor/panels/UITipManager.h"
#include "ui/kit/ShellTemplates.h"
#include "ui/props/RegisterPropsPanel.h"

#include <memory>

namespace QvBench {

// A harness of `w` x `h` over the shown editor (first-use tips skipped, settings cleared).
inline std::unique_ptr<Engine::UI::UiHarness> StartRunningEditor(int w, int h) {
    QvTest::SharedGfx();
    Engine::Application::ResetForTests();
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
    Engine::Prefs::DeleteAll();
    auto ui = std::make_unique<Engine::UI::UiHarness>(w, h);
    Quorvel::UI::RegisterShellTemplates();
    Quorvel::UI::RegisterPropsPanel();
    Quorvel::ProgramParts parts;
    parts.editor = true;
    Quorvel::InstallProgram(parts);
    Engine::Prefs::SetInt(Quorvel::UI::UITipManager::SkipKey, 1);
    Quorvel::App::CreateMainScene("");
    using Quorvel::UI::UICanvasApp;
    for (int i = 0; i < 60 && !(UICanvasApp::Instance() && UICanvasApp::Instance()->IsShown()); ++i) ui->Step();
    ui->Step(30);
    return ui;
}

// A polygon shape layer in the open project's root, made by the new-node operation.
inline std::shared_ptr<Quorvel::Logic::Node> AddShapeLayer() {
    auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon);
    Quorvel::Ops::OPManager::Main().Enqueue(
        std::make_shared<Quorvel::Ops::OPNewNode>(layer, Quorvel::OpenProject::Current().Root));
    Quorvel::Ops::OPManager::Main().RunAll();
    return layer;
}

} // namespace QvBench
