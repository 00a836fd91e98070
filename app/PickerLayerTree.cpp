/*
 * Answers the parameter model's questions about layers from the open project's node tree. One call
 * fills the Tree hooks of ParamServices with functions that keep no state: where they need the
 * project they read OpenProject::Current() when called, so a project opened later is seen without
 * installing again. The layer lists hold raw pointers and own nothing, so they are good only while
 * the tree keeps those layers.
 */
#include "app/PickerLayerTree.h"

#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/NData.h"
#include "model/params/PEnum.h"
#include "model/params/ParamServices.h"
#include "ui/props/PropKinds.h"
#include "ui/kit/UIStyleTextures.h"

namespace Quorvel {
namespace {

using Layers = Data::LayerTreeServices::Layers;

const Logic::Node* AsNode(const Logic::NodeBase& n) { return dynamic_cast<const Logic::Node*>(&n); }

Layers ListOf(const Logic::Node* group) {
    Layers out;
    if (group && group->ChildList)
        for (const auto& c : *group->ChildList) out.push_back(c.get());
    return out;
}

// A path picker's layers, in the order its list shows them: for text on a path the layers with
// a shape, else those the picker's filter admits (videos, images, 3D layers; all without one).
Layers PathCandidates(const Data::PEnum& e) {
    Layers out;
    const auto& root = OpenProject::Current().Root;
    if (!root) return out;
    std::vector<std::shared_ptr<Logic::Node>> all;
    root->GetAllChildren(all);
    const bool textual = UI::IsKind(e.Prop, "DataText") || UI::IsKind(e.Prop, "DataTextPathWarp");
    // The filter is a bit mask: 1 admits videos, 2 images, 4 layers with 3D enabled. With 3, a
    // video passes on bit 1 and an image on bit 2, while a layer that is neither is left out even
    // if it is 3D.
    const int f = static_cast<int>(e.PickFilter);
    for (const auto& n : all) {
        bool ok = false;
        if (textual) {
            if (n->Props)
                for (const auto& p : *n->Props) ok = ok || UI::IsExactKind(p.get(), "DataShape");
        } else if (f == 0) {
            ok = true;
        } else {
            ok = ((f & 2) && dynamic_cast<Logic::NodeMediaImage*>(n.get())) ||
                 ((f & 1) && dynamic_cast<Logic::NodeMediaVideo*>(n.get())) || ((f & 4) && n->Is3DEnabled());
        }
        if (ok) out.push_back(n.get());
    }
    return out;
}

} // namespace

void InstallPickerLayerTree() {
    auto& t = Data::ParamServices::Get().Tree;
    t.Siblings = [](const Logic::NodeBase& n) {
        const Logic::Node* node = AsNode(n);
        // The root gets an empty list before its Parent is looked at; for another layer the list
        // is the parent's children, so the layer itself is among them.
        if (!node || node == OpenProject::Current().Root.get()) return Layers{};
        return ListOf(node->Parent);
    };
    t.Children = [](const Logic::NodeBase& n) { return ListOf(AsNode(n)); };
    t.InRange = [](const Logic::NodeBase& n, float worldTime) {
        auto* node = const_cast<Logic::Node*>(AsNode(n));
        // Both the layer's own range and the check through its parent must pass at this time;
        // anything that is not a Node counts as out of range.
        return node && node->TimeInRange(worldTime, false) && node->TimeInRangeParent(worldTime);
    };
    t.Target = [](const Logic::NodeBase& n, bool thumbnail) {
        const Logic::Node* node = AsNode(n);
        return node ? (thumbnail ? node->UIRT : node->RT) : nullptr;
    };
    t.IsViewModel = [](const Logic::NodeBase& n) { return dynamic_cast<const Logic::NodeViewModel*>(&n) != nullptr; };
    t.Checker = []() -> std::shared_ptr<Engine::Texture> { return UI::UIStyleTextures::Checker(); };
    t.PathCandidates = PathCandidates;
    t.UID = [](const Logic::NodeBase& n) {
        const Logic::Node* node = AsNode(n);
        return node ? node->UID : std::string();
    };
    t.FindByUID = [](const std::string& uid) -> Logic::NodeBase* { return Logic::Node::FindByUID(uid); };
}

} // namespace Quorvel
