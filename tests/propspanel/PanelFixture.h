#pragma once
// The property panel over a project tree made in code, driven through the toolkit's harness: an
// editor canvas in canvas units = screen pixels with the editor layout's row heights, the
// shell's and the panel's templates, the main operation manager empty, the panel's hooks in.
#include "RowProbe.h"

#include "core/Config.h"
#include "core/Context.h"
#include "core/StringTable/StringTable.h"
#include "engine/app/Application.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHarness.h"
#include "engine/ui/UiPool.h"
#include "model/OpenProject.h"
#include "model/nodes/DataRepeTile.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "ops/EditorHooks.h"
#include "ops/OPManager.h"
#include "ops/OPSelectNode.h"
#include "support/BuildPaths.h"
#include "support/UiShotsAndTaps.h"
#include "support/Gpu.h"
#include "support/ProjectTree.h"
#include "ui/curves/RegisterCurveTemplates.h"
#include "ui/props/RegisterPropsPanel.h"
#include "ui/props/UIParamItem.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/ShellTemplates.h"
#include "ui/editor/UILayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace QvTest {

using Quorvel::Logic::ENode;
using Quorvel::Logic::Node;
using Quorvel::UI::UIParamItem;
using Quorvel::UI::UIPropContainer;
using Quorvel::UI::UIPropItem;

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Application::ResetForTests();
        Engine::UI::UiPool::Clear();
        Quorvel::Config::Instance().SetOrientation(Quorvel::EOrientation::Landscape);
        ui = std::make_unique<Engine::UI::UiHarness>(900, 900);
        root = QvTest::ProjectTree::Open();
        Quorvel::UI::RegisterShellTemplates();
        Quorvel::UI::RegisterPropsPanel();
        Quorvel::UI::RegisterCurveTemplates(); // as the program's shell services do
        Quorvel::Ops::OPManager::Main().Reset();
        editor = Engine::UI::CreateUiObject("Editor", nullptr);
        editor->AddComponent<Engine::UI::Canvas>();
        auto* scaler = editor->AddComponent<Engine::UI::CanvasScaler>();
        scaler->uiScaleMode = Engine::UI::ScaleMode::ConstantPixelSize;
        scaler->scaleFactor = 1.0f;
        Engine::UI::RectOf(editor)->StretchToParent();
        layout = editor->AddComponent<Quorvel::UI::UILayout>();
        panel = UIPropContainer::Create(editor);
        ui->Step();
    }
    void TearDown() override {
        Quorvel::Ops::OPManager::Main().Reset();
        Quorvel::UI::ModalStack::Clear();
        if (editor) Engine::SceneObject::DestroyImmediate(editor);
        ui.reset();
        QvTest::ProjectTree::Close();
        Engine::UI::UiPool::Clear();
        Engine::Application::ResetForTests();
        Quorvel::Ops::EditorHooks::Reset();
    }

    // A layer of `duration` seconds under the root.
    std::shared_ptr<Node> Layer(float duration = 10.0f, const std::string& name = "Layer") {
        auto n = Node::New<Node>(ENode::Normal);
        n->Name = name;
        n->TimeLine->Duration = duration;
        n->TimeLine->End = duration;
        root->AddChild(n);
        return n;
    }
    // Selects the layer the way the editor does (the panel shows it) and lays the panel out.
    void Select(const std::shared_ptr<Node>& node) {
        Quorvel::Ops::OPSelectNode(node).Update();
        Settle();
    }
    // Selects the layer with its last prop the selected one, as after adding that prop; its row.
    UIPropItem* SelectWithLastProp(const std::shared_ptr<Node>& layer) {
        layer->SelectedPropId = static_cast<int>(layer->Props->size()) - 1;
        Select(layer);
        return RowOf(layer->Props->back());
    }
    void Settle(int frames = 2) {
        Engine::UI::Canvas::ForceUpdateCanvases();
        ui->Step(frames);
    }
    void RunOps() { ASSERT_TRUE(Quorvel::Ops::OPManager::Main().RunAll()); }
    std::vector<UIPropItem*> Rows() const { return panel->PropList->Rows(); }
    UIPropItem* RowOf(const std::shared_ptr<Quorvel::Data::NData>& prop) const {
        return panel->PropList->FindProp(prop.get());
    }
    // The parameter row of `name` in an expanded prop row.
    UIParamItem* ParamRow(UIPropItem* row, const std::string& name) const {
        for (UIParamItem* p : row->uiParams_)
            if (p->Param && p->Param->Name == name) return p;
        return nullptr;
    }
    glm::vec2 HeaderPoint(UIPropItem* row) const {
        return Engine::UI::UiHarness::CenterOf(row->Header->Owner()) + glm::vec2(-120, 0);
    }

    std::unique_ptr<Engine::UI::UiHarness> ui;
    std::shared_ptr<Quorvel::Logic::NodeGroup> root;
    Engine::SceneObject* editor = nullptr;
    Quorvel::UI::UILayout* layout = nullptr;
    UIPropContainer* panel = nullptr;
};

// A panel with one layer carrying a repeat-tile prop (selected when `select`).
class TiledLayerTest : public PanelTest {
protected:
    void SetUp() override { SetUpTiledLayer(true); }
    void SetUpTiledLayer(bool select) {
        PanelTest::SetUp();
        layer = Layer();
        tile = std::make_shared<Quorvel::Data::DataRepeTile>(layer.get());
        layer->Props->push_back(tile);
        if (select) Select(layer);
    }
    std::shared_ptr<Node> layer;
    std::shared_ptr<Quorvel::Data::DataRepeTile> tile;
};

// A panel with a 10 s layer whose selected prop is a probe the test fills with parameters.
class ProbePanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        layer = Layer(10.0f);
        AttachProbe(layer);
    }
    // A fresh probe on `node`, its selected prop.
    void AttachProbe(const std::shared_ptr<Node>& node) {
        probe = std::make_shared<DataRowProbe>(node.get());
        node->Props->push_back(probe);
        node->SelectedPropId = static_cast<int>(node->Props->size()) - 1;
    }
    std::shared_ptr<Node> layer;
    std::shared_ptr<DataRowProbe> probe;
};

// The build folder's props-shots/, where the tests write the pictures they draw.
inline std::string ShotPath(const std::string& name) { return ShotIn("props-shots", name); }

} // namespace QvTest
