// The layer maps that expressions read: a layer's name, place, start and transform values, the
// chain of its ancestors below the root, and its siblings by position.
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "model/params/expr/ExpressionCall.h"
#include "model/params/expr/QVIntrinsics.h"

#include <algorithm>

namespace Quorvel::Data {

using MiniScript::Value;

namespace {

const Logic::Node* AsNode(const Logic::NodeBase* node) { return dynamic_cast<const Logic::Node*>(node); }

// The parent whose child list a layer belongs to. The root sits in the output group, which is
// no layer of the project, so the root counts as a layer without parent.
const Logic::Node* ParentOf(const Logic::Node* node) {
    if (!node || node == OpenProject::Current().Root.get() || node == OpenProject::Current().Output.get())
        return nullptr;
    return node->Parent;
}

template <class T>
T* TransformParam(const DataTransform& t, const std::string& key) {
    return dynamic_cast<T*>(t.GetParam(key).get());
}

// The map keys, made once per thread (script values are not shared between threads).
struct LayerKeys {
    Value name{"name"}, index{"index"}, startTime{"startTime"}, is3D{"is3D"}, position{"position"}, scale{"scale"},
        pivot{"pivot"}, rotation{"rotation"}, opacity{"opacity"}, parent{"parent"};
};
const LayerKeys& K() {
    thread_local const LayerKeys keys;
    return keys;
}

void Put(Value& map, const Value& key, Value v) { map.MapSet(key, std::move(v)); }

Value Vec(PVector2* p, float time) {
    glm::vec2 v = p->EvalVec2(time, false);
    return Expr::List({v.x, v.y});
}
Value Vec(PVector3* p, float time) {
    glm::vec3 v = p->EvalVec3(time, false);
    return Expr::List({v.x, v.y, v.z});
}

} // namespace

Value QVIntrinsics::CreateLayer(const Logic::NodeBase* base) {
    Value map = Value::NewMap();
    const Logic::Node* node = AsNode(base);
    if (!ParentOf(node)) return map;
    Put(map, K().name, Value(node->Name));
    Put(map, K().index, Value(node->Index()));
    Put(map, K().startTime, Value(static_cast<double>(node->GetTimeLinePos() + node->GetTimeLineStart())));
    const bool is3D = node->Is3DEnabled();
    Put(map, K().is3D, Value(is3D ? 1 : 0));
    auto transform = node->GetProp<DataTransform>(true);
    if (!transform) return map;
    const float time = node->GetCurTime();
    if (is3D) {
        if (auto* p = TransformParam<PVector3>(*transform, "_3d_position")) Put(map, K().position, Vec(p, time));
        if (auto* p = TransformParam<PVector3>(*transform, "_3d_scale")) Put(map, K().scale, Vec(p, time));
        auto* pivot = TransformParam<PVector3>(*transform, "_3d_pivot");
        Put(map, K().pivot, pivot ? Vec(pivot, time) : Expr::List({0, 0, 0}));
        if (auto* p = TransformParam<PVector3>(*transform, "_3d_rotation")) Put(map, K().rotation, Vec(p, time));
        // The 3D opacity lives in the material section; the older place is looked up first.
        auto* opacity = TransformParam<AnimParam>(*transform, "_3d_more/_3d_opacity");
        if (!opacity) opacity = TransformParam<AnimParam>(*transform, "_3d_more/_material/_3d_opacity");
        if (opacity) Put(map, K().opacity, Value(static_cast<double>(opacity->Eval(time, false))));
    } else {
        if (auto* p = TransformParam<PVector2>(*transform, "_position")) Put(map, K().position, Vec(p, time));
        if (auto* p = TransformParam<PVector2>(*transform, "_scale")) Put(map, K().scale, Vec(p, time));
        if (auto* p = TransformParam<PVector2>(*transform, "_pivot")) Put(map, K().pivot, Vec(p, time));
        if (auto* p = TransformParam<AnimParam>(*transform, "_rotation"))
            Put(map, K().rotation, Value(static_cast<double>(p->Eval(time, false))));
        if (auto* p = TransformParam<AnimParam>(*transform, "_opacity"))
            Put(map, K().opacity, Value(static_cast<double>(p->Eval(time, false))));
    }
    return map;
}

Value QVIntrinsics::ThisLayer(const Logic::NodeBase* base) {
    Value map = CreateLayer(base);
    Put(map, K().parent, Value());
    const Logic::Node* node = AsNode(base);
    Value child = map;
    for (const Logic::Node* a = ParentOf(node); a && a != OpenProject::Current().Root.get(); a = a->Parent) {
        Value up = CreateLayer(a);
        Put(up, K().parent, Value());
        Put(child, K().parent, up);
        child = up;
    }
    return map;
}

QVIntrinsics::Place QVIntrinsics::PlaceOf(const Logic::NodeBase* base) {
    const Logic::Node* node = AsNode(base);
    const Logic::Node* parent = ParentOf(node);
    if (!parent) return {};
    return {node->Index(), static_cast<int>(parent->Children().size())};
}

Value QVIntrinsics::SiblingLayer(AnimParam& ap, int index, bool relative) {
    const Logic::Node* node = AsNode(ap.Node());
    const Logic::Node* parent = ParentOf(node);
    if (!parent) return Value();
    const auto& list = parent->Children();
    const int count = static_cast<int>(list.size());
    int at = index;
    if (relative) at = std::clamp(node->Index() + index, 0, count - 1);
    if (at < 0 || at >= count) return Value();
    return CreateLayer(list[static_cast<size_t>(at)].get());
}

} // namespace Quorvel::Data
