#pragma once
// The canvas tools in the running editor, driven through the UI harness: a layer made in code
// (optionally with a prop), selected the way the editor selects, its prop row opened by a tap on
// the row's header, and the project's saved text to compare after undo.
#include "editor/EditorFixture.h"

#include "engine/serial/Serializer.h"
#include "engine/ui/UiHarness.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "ops/OPSelectNode.h"
#include "support/BuildPaths.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIViewport.h"
#include "ui/tools/ToolSpace.h"
#include "ui/tools/UITransform.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace QvTest {

using Quorvel::Logic::Node;
using Quorvel::UI::UIPropItem;
using Quorvel::UI::UIViewContainer;

class ToolTest : public EditorTestBase {
protected:
    using NodePtr = std::shared_ptr<Node>;
    using PropPtr = std::shared_ptr<Quorvel::Data::NData>;

    void SetUp() override {
        EditorTestBase::SetUp();
        ASSERT_NE(Open(width, height), nullptr);
        View()->Viewport->RefreshCorners();
    }
    static UIViewContainer* View() { return Editor()->View(); }
    static auto& Project() { return Quorvel::OpenProject::Current(); }

    // A layer under the root, with `prop` added after its transform when given.
    NodePtr AddLayer(const PropPtr& prop = nullptr) {
        NodePtr n = Node::New<Node>(Quorvel::Logic::ENode::Normal);
        n->Name = "Layer";
        if (prop) {
            n->Props->push_back(prop);
            prop->OnFixRef(n.get());
        }
        Add(n);
        return n;
    }
    // Adds a layer made here through the editor's own operation (render targets and all).
    void Add(const NodePtr& n) {
        Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>(n, Project().Root));
        Quorvel::Ops::OPManager::Main().RunAll();
        ui->Step(2);
    }
    // Selects the layer with its prop at `index` (default: the last) and taps that row open.
    UIPropItem* OpenRow(const NodePtr& n, int index = -1) {
        n->SelectedPropId = index < 0 ? static_cast<int>(n->Props->size()) - 1 : index;
        Quorvel::Ops::OPSelectNode(n).Update();
        ui->Step(3);
        UIPropItem* row = RowOf(n->Props->at(static_cast<size_t>(n->SelectedPropId)));
        if (!row) return nullptr;
        if (!row->Expanded()) {
            ui->Tap(Engine::UI::UiHarness::CenterOf(row->Header->Owner()) + glm::vec2(-60, 0));
            ui->Step(3);
        }
        Quorvel::Ops::OPManager::Main().ClearUndoStack();
        View()->Viewport->RefreshCorners();
        return row;
    }
    static UIPropItem* RowOf(const PropPtr& prop) {
        auto* panel = Quorvel::UI::UIPropContainer::Instance();
        return panel && panel->PropList ? panel->PropList->FindProp(prop.get()) : nullptr;
    }
    // The editor re-shows its panels (the tools switch on again from the model).
    void ResetUIAndSettle() {
        Editor()->ResetUI(Project().Context, true);
        ui->Step(3);
    }
    static std::string SavedText() { return Engine::Serial::Serialize(*Project().Root); }
    // The project's text equals `before`; a difference shows around its first differing place.
    static void ExpectSavedText(const std::string& before) {
        const std::string now = SavedText();
        if (now == before) return;
        size_t i = 0;
        while (i < now.size() && i < before.size() && now[i] == before[i]) ++i;
        const size_t from = i > 200 ? i - 200 : 0;
        ADD_FAILURE() << "the saved text differs at " << i << ":\n was: " << before.substr(from, 400)
                      << "\n now: " << now.substr(from, 400);
    }
    static size_t UndoCount() { return Quorvel::Ops::OPManager::Main().UndoCount(); }
    void RunOps() {
        ASSERT_TRUE(Quorvel::Ops::OPManager::Main().RunAll());
        ui->Step(2);
    }
    void Undo() {
        Quorvel::Ops::OPManager::Main().Undo();
        RunOps();
    }
    // The window's picture with the canvas tools' handles and guide lines out of it for the moment.
    bool CaptureWithoutTools(std::vector<unsigned char>& rgba) {
        Engine::SceneObject* tools = View()->Trans->Owner()->Parent();
        Engine::SceneObject* lines = Editor()->LineContainerRight->Owner();
        tools->SetActive(false);
        lines->SetActive(false);
        const bool ok = ui->Capture(rgba);
        tools->SetActive(true);
        lines->SetActive(true);
        return ok;
    }
    // A point of the viewport picture, (0, 0) bottom-left to (1, 1) top-right.
    static glm::vec2 At(glm::vec2 n) { return Quorvel::UI::ToolSpace::DeNormalize(n); }

    static std::string Shot(const std::string& name) {
        const auto dir = std::filesystem::path(QvTest::QuorvelBin()).parent_path() / "tool-shots";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }

    int width = 1280, height = 800;
};

} // namespace QvTest
