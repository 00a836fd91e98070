/*
 * Adds a layer to the tree, either built from a menu key through a table of builders or handed in
 * ready made. Begin settles the parent, builds and places the layer if none was given, and
 * attaches it between TakeBefore and TakeAfter. End and redo select the layer, undo its parent.
 */
#include "ops/OPNewNode.h"

#include "core/Context.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/GroupParam.h"

#include <map>

namespace Quorvel::Ops {

namespace {
// Created on first use, so a registration made during static initialization finds the table ready.
std::map<std::string, OPNewNode::Builder>& Kinds() {
    static std::map<std::string, OPNewNode::Builder> kinds = {
        {"_NewNode/_Group",
         [](const std::string&) -> NodePtr { return Logic::Node::New<Logic::NodeGroup>(Logic::ENode::Normal); }},
    };
    return kinds;
}

NodePtr AddTarget(const std::shared_ptr<Quorvel::Context>& ctx) {
    if (ctx && ctx->AddForGroup) return ctx->AddForGroup;
    return OpenProject::Current().Root;
}
} // namespace

// A later builder for the same key replaces the earlier one.
void OPNewNode::RegisterKind(const std::string& key, Builder builder) { Kinds()[key] = std::move(builder); }

NodePtr OPNewNode::Build(const std::string& key) {
    auto& kinds = Kinds();
    if (auto it = kinds.find(key); it != kinds.end()) return it->second(key);
    // Keys are visited in sorted order, so of two matching prefixes the shorter wins: "a/" is
    // tried before "a/b/".
    for (const auto& [k, b] : kinds)
        if (!k.empty() && k.back() == '/' && key.compare(0, k.size(), k) == 0) return b(key);
    return nullptr;
}

OPNewNode::OPNewNode(std::string key, std::optional<glm::vec3> position3D)
    : key_(std::move(key)), position3D_(position3D) {}

OPNewNode::OPNewNode(NodePtr node, NodePtr parent) : node_(std::move(node)), parent_(std::move(parent)) {
    if (node_) key_ = node_->Name;
}

void OPNewNode::Begin() {
    // Resolved when the operation begins, not when it is queued, so the group current at that
    // moment is used.
    if (!parent_) parent_ = AddTarget(Context);
    if (!parent_) {
        Cancel();
        return;
    }
    WatchParent(parent_);
    TakeBefore();
    // A layer handed in skips this block and keeps its own timing and transform.
    if (!node_) {
        node_ = Build(key_);
        if (!node_) {
            Engine::Log::Error("new layer: no layer kind for the menu entry \"" + key_ + "\"");
            Cancel();
            return;
        }
        node_->SetTimeLinePos(parent_->Type == Logic::ENode::Root ? 0.0f : parent_->GetTimeLinePos());
        // With a clip open in the clip editor a new group takes that clip's placement and a new
        // text its visible range.
        if (Context && Context->TimeEditorOpened)
            if (auto clip = Context->SubNode(); clip && clip != parent_ && clip->TimeLine && node_->TimeLine) {
                if (key_ == "_NewNode/_Group") {
                    clip->TimeLine->AssignTo(*node_->TimeLine);
                } else if (key_.rfind("_NewNode/_Text", 0) == 0) {
                    // If the clip's position is 10 and its range 2 to 5, the text gets position 12
                    // and range 0 to 3.
                    const float span = clip->GetTimeLineEnd() - clip->GetTimeLineStart();
                    node_->TimeLine->Pos = clip->GetTimeLinePos() + clip->GetTimeLineStart();
                    node_->TimeLine->Start = 0.0f;
                    node_->TimeLine->Duration = span;
                    node_->TimeLine->End = span;
                }
            }
        if (position3D_)
            if (auto t = node_->Transform()) {
                t->Enable3D = true;
                if (auto* p = t->Pos3D()) p->Set(*position3D_);
            }
    }
    Own(node_);
    parent_->AddChild(node_);
    TakeAfter();
}

void OPNewNode::End() { SelectNow(node_, false); }
void OPNewNode::AfterUndo() { SelectNow(parent_, true); }
void OPNewNode::AfterRedo() { SelectNow(node_, true); }

} // namespace Quorvel::Ops
