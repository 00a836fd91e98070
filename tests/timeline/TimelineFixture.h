#pragma once
// The editor on an 1800 x 1000 landscape screen with a project made here: plain layers with a
// place and a length, groups, bookmarks. The panels under test are found by their paths and
// driven through the harness.
#include "editor/EditorFixture.h"

#include "core/Context.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/NData.h"
#include "ops/EditorHooks.h"
#include "ops/OPManager.h"
#include "ops/OPSelectNode.h"
#include "ui/UiShots.h"
#include "ui/kit/ShellTemplates.h"
#include "ui/kit/UIStyle.h"
#include "ui/timeline/TimeScroll.h"
#include "ui/timeline/UIPreviewStatus.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeEditor.h"
#include "ui/timeline/UITimeEditorItem.h"
#include "ui/timeline/UITimeLine.h"
#include "ui/timeline/UITimeLineTrim.h"
#include "ui/timeline/UITimeScale.h"
#include "ui/timeline/layers/UIPropNode.h"
#include "ui/timeline/layers/UIPropNodeContainer.h"

#include <memory>
#include <string>
#include <vector>

namespace QvTest {

using Quorvel::Logic::ENode;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeGroup;
using NodePtr = std::shared_ptr<Node>;
namespace QUI = Quorvel::UI;

class TimelineBase : public QvTest::EditorTestBase {
protected:
    void SetUp() override {
        QvTest::EditorTestBase::SetUp();
        QUI::UIStyle::Instance().TimeLineZoom = 1.0f;
    }

    void OpenEditor() {
        Quorvel::UI::RegisterShellTemplates(); // the pop menus (the program's shell services do it)
        ASSERT_NE(Open(1800, 1000), nullptr);
        ASSERT_NE(QUI::UITimeBar::Instance(), nullptr);
        ASSERT_NE(QUI::UINodeContainer::Instance(), nullptr);
    }
    static const std::shared_ptr<NodeGroup>& Root() { return Quorvel::OpenProject::Current().Root; }
    static Quorvel::Context& Ctx() { return *Quorvel::OpenProject::Current().Context; }

    // A plain layer at `pos` world seconds, `duration` long, added as the top layer of `parent`.
    static NodePtr AddLayer(const NodePtr& parent, const std::string& name, float pos, float duration,
                            Quorvel::Data::Color color = Quorvel::Data::Color(0.9f, 0.5f, 0.2f)) {
        auto n = Node::New<Node>(ENode::Normal);
        n->Name = name;
        n->Color = color;
        n->TimeLine->Duration = n->TimeLine->End = duration;
        parent->AddChild(n);
        n->SetTimeLinePos(pos);
        return n;
    }
    static std::shared_ptr<NodeGroup> AddGroup(const NodePtr& parent, const std::string& name) {
        auto g = Node::New<NodeGroup>(ENode::Normal);
        g->Name = name;
        parent->AddChild(g);
        return g;
    }
    static void AddBookMark(const NodePtr& node, float localTime) {
        if (!node->BookMarks) node->BookMarks.emplace();
        node->BookMarks->push_back(std::make_shared<Quorvel::Data::BookMark>(localTime, node.get()));
    }
    // The panels show the tree as it is now, with `select` the selected layer.
    void Rebuild(const NodePtr& select = nullptr) {
        Quorvel::Ops::EditorHooks::Get().RebuildNodeStrip();
        Quorvel::Ops::OPSelectNode(select ? select : NodePtr(Root())).Update();
        ui->Step(3);
    }
    // Steps until the operation queue is idle.
    void Settle(int frames = 3) {
        for (int i = 0; i < 100 && !Quorvel::Ops::OPManager::Main().Idle(); ++i) ui->Step();
        ui->Step(frames);
    }

    static QUI::UITimeBar* Bar() { return QUI::UITimeBar::Instance(); }
    static QUI::UITimeEditor* ClipEditor() { return QUI::UITimeEditor::Instance(); }
    static QUI::UIPropNodeContainer* Strip() {
        return dynamic_cast<QUI::UIPropNodeContainer*>(QUI::UINodeContainer::Instance());
    }
    static glm::vec2 Centre(const Engine::SceneObject* o) { return Engine::UI::UiHarness::CenterOf(o); }
    static Engine::UI::UiRect WorldRect(const Engine::SceneObject* o) {
        return Engine::UI::RectOf(const_cast<Engine::SceneObject*>(o))->WorldRect();
    }
    // The ruler's labels shown now, left to right.
    static std::vector<std::string> RulerLabels() {
        std::vector<std::string> out;
        for (QUI::UITimeScaleUnit* u : Bar()->TimeScale->ShownUnits())
            if (u->Text->Owner()->ActiveSelf()) out.push_back(u->Text->Text());
        return out;
    }
    // A point on the scrub line at bar fraction q.
    static glm::vec2 ScrubPoint(float q) {
        QUI::TimeScroll* s = Bar()->TimeLine->Scroll;
        const auto r = WorldRect(s->Owner());
        return {s->ScreenXOf(q), r.y + r.height * 0.5f};
    }
    static float IndicatorX() { return Engine::UI::RectOf(Bar()->TimeLine->Indicator->Owner())->WorldCorners()[0].x; }
    // The clip editor's rows, top row first.
    static std::vector<QUI::UITimeEditorItem*> Rows() {
        std::vector<QUI::UITimeEditorItem*> out;
        for (QUI::GroupItem* i : ClipEditor()->ItemList())
            if (auto* r = dynamic_cast<QUI::UITimeEditorItem*>(i)) out.push_back(r);
        return out;
    }
    static std::vector<std::string> ChildNames(const NodePtr& n) {
        std::vector<std::string> out;
        for (const auto& c : n->Children()) out.push_back(c->Name);
        return out;
    }
};

} // namespace QvTest
