#include "app/ShotTool.h"

#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/NData.h"
#include "ops/OPSelectNode.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/editor/panels/UITipManager.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/kit/GroupContainer.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropItemInstance.h"
#include "ui/props/UIPropList.h"
#include "ui/tools/UIViewTool.h"

#include <functional>

namespace App::ShotTool {
namespace {

using Quorvel::Logic::Node;

// The index of the first prop of `n` whose row switches `tool` on, or whose kind `tool` names;
// -1 when none.
int propFor(const Node& n, const std::string& tool) {
    if (!n.Props) return -1;
    for (size_t i = 0; i < n.Props->size(); ++i) {
        const auto& prop = n.Props->at(i);
        if (prop && prop->GetTypeInfo().ShortName() == tool) return static_cast<int>(i);
        auto binding = Quorvel::UI::UIPropItemInstance::CreateInstance(nullptr, prop);
        if (binding && binding->ViewTool == tool) return static_cast<int>(i);
    }
    return -1;
}

// The row of the selected layer's prop for `tool` in the property panel, or null.
Quorvel::UI::UIPropItem* rowFor(const std::string& tool) {
    auto& project = Quorvel::OpenProject::Current();
    const std::shared_ptr<Node> layer = project.Context ? project.Context->Node : nullptr;
    const int index = layer ? propFor(*layer, tool) : -1;
    auto* panel = Quorvel::UI::UIPropContainer::Instance();
    if (index < 0 || !panel || !panel->PropList) return nullptr;
    return panel->PropList->FindProp(layer->Props->at(static_cast<size_t>(index)).get());
}

// Layers before the root: the root's own props (its 3D settings) only when no layer has one.
std::shared_ptr<Node> firstWith(const std::shared_ptr<Node>& n, const std::string& tool) {
    if (!n || n->Type == Quorvel::Logic::ENode::Dummy) return nullptr;
    const bool root = n->Type == Quorvel::Logic::ENode::Root;
    if (!root && propFor(*n, tool) >= 0) return n;
    if (n->ChildList)
        for (const auto& child : *n->ChildList)
            if (auto found = firstWith(child, tool)) return found;
    return root && propFor(*n, tool) >= 0 ? n : nullptr;
}

Quorvel::UI::UIViewTool* toolOf(const std::string& tool) {
    auto* app = Quorvel::UI::UICanvasApp::Instance();
    auto* view = app ? app->View() : nullptr;
    return view ? view->Tool(tool) : nullptr;
}

} // namespace

std::string Activate(const std::string& tool) {
    auto& project = Quorvel::OpenProject::Current();
    std::shared_ptr<Node> layer;
    if (const auto& selected = project.Context ? project.Context->Node : nullptr;
        selected && selected->Type == Quorvel::Logic::ENode::Normal && propFor(*selected, tool) >= 0)
        layer = selected;
    if (!layer) layer = firstWith(project.Root, tool);
    if (!layer && !toolOf(tool)) return "the editor has no canvas tool or prop kind named " + tool;
    if (!layer) return "no layer of the project has a prop that the tool " + tool + " edits";
    // The picture is of the tool: a first-use tutorial step over the editor goes for this run only.
    if (auto* tips = Quorvel::UI::UITipManager::Existing()) tips->Deactivate();
    layer->SelectedPropId = propFor(*layer, tool);
    Quorvel::Ops::OPSelectNode(layer).Update();
    return "";
}

void OpenRow(const std::string& tool) {
    Quorvel::UI::UIPropItem* row = rowFor(tool);
    if (row && !row->Expanded() && row->OwnerGroup()) row->OwnerGroup()->OnClick(row);
}

bool On(const std::string& tool) {
    if (Quorvel::UI::UIViewTool* t = toolOf(tool)) return t->IsOn();
    const Quorvel::UI::UIPropItem* row = rowFor(tool); // a prop kind: its row's own editor
    return row && row->Expanded();
}

} // namespace App::ShotTool
