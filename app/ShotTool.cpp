#include "app/ShotTool.h"

#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/NData.h"
#include "ops/OPSelectNode.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/editor/viewport/UIViewContainer.h"
#include "ui/props/UIPropItemInstance.h"
#include "ui/tools/UIViewTool.h"

#include <functional>

namespace App::ShotTool {
namespace {

using Quorvel::Logic::Node;

// The index of the first prop of `n` whose row switches `tool` on; -1 when none.
int propFor(const Node& n, const std::string& tool) {
    if (!n.Props) return -1;
    for (size_t i = 0; i < n.Props->size(); ++i) {
        auto binding = Quorvel::UI::UIPropItemInstance::CreateInstance(nullptr, n.Props->at(i));
        if (binding && binding->ViewTool == tool) return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<Node> firstWith(const std::shared_ptr<Node>& n, const std::string& tool) {
    if (!n) return nullptr;
    if (n->Type == Quorvel::Logic::ENode::Normal && propFor(*n, tool) >= 0) return n;
    if (n->ChildList)
        for (const auto& child : *n->ChildList)
            if (auto found = firstWith(child, tool)) return found;
    return nullptr;
}

Quorvel::UI::UIViewTool* toolOf(const std::string& tool) {
    auto* app = Quorvel::UI::UICanvasApp::Instance();
    auto* view = app ? app->View() : nullptr;
    return view ? view->Tool(tool) : nullptr;
}

} // namespace

std::string Activate(const std::string& tool) {
    if (!toolOf(tool)) return "the editor has no canvas tool named " + tool;
    auto& project = Quorvel::OpenProject::Current();
    std::shared_ptr<Node> layer;
    if (project.Context && project.Context->Node && propFor(*project.Context->Node, tool) >= 0)
        layer = project.Context->Node;
    if (!layer) layer = firstWith(project.Root, tool);
    if (!layer) return "no layer of the project has a prop that the tool " + tool + " edits";
    const int index = propFor(*layer, tool);
    // The row opens when the property panel is rebuilt for the selection, as it does for a row
    // the user left open.
    layer->SelectedPropId = index;
    layer->Props->at(static_cast<size_t>(index))->Expanded = true;
    Quorvel::Ops::OPSelectNode(layer).Update();
    return "";
}

bool On(const std::string& tool) {
    Quorvel::UI::UIViewTool* t = toolOf(tool);
    return t && t->IsOn();
}

} // namespace App::ShotTool
