#pragma once
// A project with one 10 s layer whose transform's position is edited in the parameter editor
// panel, on an 900 x 700 canvas driven through the toolkit's harness; edits go through the
// editor's operation manager so undo can be checked.
#include "core/Config.h"
#include "core/Context.h"
#include "core/PlayerConfig.h"
#include "core/StringTable/StringTable.h"
#include "engine/app/Application.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHarness.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "ops/EditorHooks.h"
#include "ops/OPManager.h"
#include "support/BuildPaths.h"
#include "support/UiShotsAndTaps.h"
#include "support/ProjectTree.h"
#include "ui/curves/CurveServices.h"
#include "ui/curves/RegisterCurveTemplates.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/ShellTemplates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace QvTest {

using Quorvel::Data::PKeyFrame;

class CurvesTest : public ::testing::Test {
protected:
    static constexpr int W = 900, H = 700;

    void SetUp() override {
        Engine::Application::ResetForTests();
        Quorvel::Config::Instance().SetOrientation(Quorvel::EOrientation::Landscape);
        ui = std::make_unique<Engine::UI::UiHarness>(W, H);
        Quorvel::UI::RegisterShellTemplates();
        Quorvel::UI::RegisterCurveTemplates();
        Quorvel::PlayerConfig::SetCurveEditorMode(Quorvel::ECurveEditorMode::Easy);
        root = QvTest::ProjectTree::Open();
        layer = Quorvel::Logic::Node::New<Quorvel::Logic::Node>(Quorvel::Logic::ENode::Normal);
        layer->TimeLine->Duration = 10.0f;
        layer->TimeLine->End = 10.0f;
        root->AddChild(layer);
        Ctx().Node = layer;
        position = std::dynamic_pointer_cast<Quorvel::Data::GroupParam>(layer->Transform()->GetParam("_position"));
        Ops().Reset();
        canvas = Engine::UI::CreateUiObject("Editor", nullptr);
        canvas->AddComponent<Engine::UI::Canvas>();
        auto* scaler = canvas->AddComponent<Engine::UI::CanvasScaler>();
        scaler->uiScaleMode = Engine::UI::ScaleMode::ConstantPixelSize;
        scaler->scaleFactor = 1.0f;
        Engine::UI::RectOf(canvas)->StretchToParent();
        panel = Quorvel::UI::UIParamEditor::Create(canvas);
        ui->Step();
    }

    void TearDown() override {
        Quorvel::UI::ModalStack::Clear();
        Ops().Reset();
        Engine::SceneObject::DestroyImmediate(canvas);
        ui.reset();
        QvTest::ProjectTree::Close();
        Engine::Application::ResetForTests();
        Quorvel::UI::CurveServices::Reset();
        Quorvel::Ops::EditorHooks::Reset();
        Quorvel::PlayerConfig::SetCurveEditorMode(Quorvel::ECurveEditorMode::Easy);
    }

    static Quorvel::Context& Ctx() { return *Quorvel::OpenProject::Current().Context; }
    static Quorvel::Ops::OPManager& Ops() { return Quorvel::Ops::OPManager::Main(); }
    // Lets queued edits finish, then undoes the last one.
    void Undo() {
        ASSERT_TRUE(Ops().RunAll());
        Ops().Undo();
        ASSERT_TRUE(Ops().RunAll());
    }

    // Keys every component of the position at time fraction x with the values of `v`.
    void KeyPosition(float x, glm::vec2 v) {
        for (size_t i = 0; i < position->Params.size(); ++i) {
            auto& c = *position->Params[i];
            auto k = std::make_shared<PKeyFrame>(x, &c);
            k->y_ = i == 0 ? v.x : v.y;
            k->Handle = PKeyFrame::EHandle::Linear;
            c.KeyFrames.push_back(k);
            c.SortOwnKeys();
        }
    }
    float X(float p) { return position->Params[0]->Eval(p * layer->GetTimeLineDuration()); }

    // Opens the panel on the position in `state` and lets the delayed build run.
    void Open(Quorvel::EUIState state) {
        panel->Activate(state, position, false);
        ui->Step(4);
    }

    static Engine::SceneObject* Find(const std::string& path) { return Engine::UI::UiHarness::Find(path); }

    static std::string ShotPath(const std::string& name) { return QvTest::ShotIn("curves-shots", name); }

    std::unique_ptr<Engine::UI::UiHarness> ui;
    std::shared_ptr<Quorvel::Logic::NodeGroup> root;
    std::shared_ptr<Quorvel::Logic::Node> layer;
    std::shared_ptr<Quorvel::Data::GroupParam> position;
    Engine::SceneObject* canvas = nullptr;
    Quorvel::UI::UIParamEditor* panel = nullptr;
};

} // namespace QvTest
