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
std::map<std::string, OPNewNode::Builder>& Kinds() {
    static std::map<std::string, OPNewNode::Builder> kinds = {
        {"_NewNode/_Group", [](const std::string&) -> NodePtr { return Logic::Node::New<Logic::NodeGroup>(Logic::ENode::Normal); }},
    };
    return kinds;
}

NodePtr AddTarget(const std::shared_ptr<Quorvel::Context>& ctx) {
    if (ctx && ctx->AddForGroup) return ctx->AddForGroup;
    return OpenProject::Current().Root;
}
} // namespace

void OPNewNode::RegisterKind(const std::string& key, Builder builder) { Kinds()[key] = std::move(builder); }

NodePtr OPNewNode::Build(const std::string& key) {
    auto& kinds = Kinds();
    if (auto it = kinds.find(key); it != kinds.end()) return it->second(key);
    for (const auto& [k, b] : kinds)
        if (!k.empty() && k.back() == '/' && key.compare(0, k.size(), k) == 0) return b(key);
    return nullptr;
}

OPNewNode::OPNewNode(std::string key, std::optional<glm::vec3> position3D)
    : _key(std::move(key)), _position3D(position3D) {}

OPNewNode::OPNewNode(NodePtr node, NodePtr parent) : _node(std::move(node)), _parent(std::move(parent)) {
    if (_node) _key = _node->Name;
}

void OPNewNode::Begin() {
    if (!_parent) _parent = AddTarget(Context);
    if (!_parent) {
        Cancel();
        return;
    }
    WatchParent(_parent);
    TakeBefore();
    if (!_node) {
        _node = Build(_key);
        if (!_node) {
            QV_PENDING("layer kind for " + _key);
            Cancel();
            return;
        }
        _node->SetTimeLinePos(_parent->Type == Logic::ENode::Root ? 0.0f : _parent->GetTimeLinePos());
        // With a clip open in the clip editor a new group takes that clip's placement and a new
        // text its visible range.
        if (Context && Context->TimeEditorOpened)
            if (auto clip = Context->SubNode(); clip && clip != _parent && clip->TimeLine && _node->TimeLine) {
                if (_key == "_NewNode/_Group") {
                    clip->TimeLine->AssignTo(*_node->TimeLine);
                } else if (_key.rfind("_NewNode/_Text", 0) == 0) {
                    const float span = clip->GetTimeLineEnd() - clip->GetTimeLineStart();
                    _node->TimeLine->Pos = clip->GetTimeLinePos() + clip->GetTimeLineStart();
                    _node->TimeLine->Start = 0.0f;
                    _node->TimeLine->Duration = span;
                    _node->TimeLine->End = span;
                }
            }
        if (_position3D)
            if (auto t = _node->Transform()) {
                t->Enable3D = true;
                if (auto* p = t->Pos3D()) p->Set(*_position3D);
            }
    }
    Own(_node);
    _parent->AddChild(_node);
    TakeAfter();
}

void OPNewNode::End() { SelectNow(_node, false); }
void OPNewNode::AfterUndo() { SelectNow(_parent, true); }
void OPNewNode::AfterRedo() { SelectNow(_node, true); }

} // namespace Quorvel::Ops
