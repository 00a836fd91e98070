// The canvas tools' point conversions of the transform prop: they work in the editor viewport's
// units and scale along the layer's own axes before rotating (the render matrix rotates first).
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/TransformMath.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"

#include <cmath>

namespace Quorvel::Data {

namespace TM = TransformMath;

namespace {

struct Frame {
    glm::vec2 center{0.0f};
    glm::vec2 size{0.0f};
    TM::PointStep step;
};

glm::vec2 Offset(glm::vec2 normalised) {
    return TM::DeNormScreen(normalised - glm::vec2(0.5f), Logic::NodeServices::Get().ViewportSize());
}

// The step of one transform with every parameter now, or the position at `time` when given.
Frame MakeFrame(const DataTransform& t, const float* time) {
    Frame f;
    Logic::Node* layer = t.Layer();
    f.center = layer ? layer->GetCenter() : Logic::NodeServices::Get().DeNormalizePoint(glm::vec2(0.5f));
    f.size = layer ? layer->GetSize(true) : glm::vec2(0.0f);
    f.step.center = f.center;
    f.step.pivot = t.Pivot() ? Offset(t.Pivot()->EvalVec2()) : glm::vec2(0.0f);
    f.step.scale = t.Scale() ? t.Scale()->EvalVec2() : glm::vec2(1.0f);
    f.step.rotation = t.Rot() ? t.Rot()->Eval() : 0.0f;
    if (t.Pos()) f.step.position = Offset(time ? t.Pos()->EvalVec2(*time) : t.Pos()->EvalVec2());
    return f;
}

} // namespace

glm::vec2 DataTransform::TransformPoint(glm::vec2 p) const { return MakeFrame(*this, nullptr).step.Forward(p); }

glm::vec2 DataTransform::TransformPoint(glm::vec2 p, float time) const {
    return MakeFrame(*this, &time).step.Forward(p);
}

glm::vec2 DataTransform::InverseTransformPoint(glm::vec2 p) const { return MakeFrame(*this, nullptr).step.Inverse(p); }

glm::vec2 DataTransform::ToWorld(glm::vec2 p) const {
    for (const DataTransform* t = this; t; t = t->Parent()) p = t->TransformPoint(p);
    return p;
}

glm::vec2 DataTransform::ToWorld(glm::vec2 p, float time) const {
    for (const DataTransform* t = this; t; t = t->Parent()) p = t->TransformPoint(p, time);
    return p;
}

std::vector<const DataTransform*> DataTransform::GetHierarchy() const {
    std::vector<const DataTransform*> chain;
    for (const DataTransform* t = this; t; t = t->Parent()) chain.push_back(t);
    return chain;
}

glm::vec2 DataTransform::ToLocal(glm::vec2 p) const {
    const auto chain = GetHierarchy();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->InverseTransformPoint(p);
    return p;
}

glm::vec2 DataTransform::TL() const {
    const Frame f = MakeFrame(*this, nullptr);
    return {f.center.x - f.size.x / 2.0f, f.center.y + f.size.y / 2.0f};
}
glm::vec2 DataTransform::TR() const {
    const Frame f = MakeFrame(*this, nullptr);
    return {f.center.x + f.size.x / 2.0f, f.center.y + f.size.y / 2.0f};
}
glm::vec2 DataTransform::BL() const {
    const Frame f = MakeFrame(*this, nullptr);
    return {f.center.x - f.size.x / 2.0f, f.center.y - f.size.y / 2.0f};
}
glm::vec2 DataTransform::BR() const {
    const Frame f = MakeFrame(*this, nullptr);
    return {f.center.x + f.size.x / 2.0f, f.center.y - f.size.y / 2.0f};
}
glm::vec2 DataTransform::WTL() const { return ToWorld(TL()); }
glm::vec2 DataTransform::WTR() const { return ToWorld(TR()); }
glm::vec2 DataTransform::WBL() const { return ToWorld(BL()); }
glm::vec2 DataTransform::WBR() const { return ToWorld(BR()); }

glm::vec2 DataTransform::WPIVOT() const {
    const Frame f = MakeFrame(*this, nullptr);
    return ToWorld(f.center + f.step.pivot);
}

glm::vec2 DataTransform::GetWorldScale() const {
    glm::vec2 s(1.0f);
    for (const DataTransform* t = this; t; t = t->Parent()) {
        const glm::vec2 ts = t->Scale() ? t->Scale()->EvalVec2() : glm::vec2(1.0f);
        s = glm::vec2(s.x * ts.x, s.y * ts.y);
    }
    return s;
}

glm::vec2 DataTransform::SolveScale(glm::vec2 p1, glm::vec2 p2) const {
    const Frame f = MakeFrame(*this, nullptr);
    const glm::vec2 a = ToLocal(p1);
    const DataTransform* parent = Parent();
    const glm::vec2 b = parent ? parent->ToLocal(p2) : p2;
    const glm::vec2 d = TM::Rotate(b - f.step.position - f.center - f.step.pivot, -f.step.rotation);
    const glm::vec2 den = a - f.center - f.step.pivot;
    // A point level with the pivot on an axis says nothing about that axis: keep its scale.
    glm::vec2 s = f.step.scale;
    if (den.x != 0.0f) s.x = d.x / den.x;
    if (den.y != 0.0f) s.y = d.y / den.y;
    return s;
}

glm::vec2 DataTransform::SamplePathSeg(int idx, float t) const {
    const Frame f = MakeFrame(*this, nullptr);
    PVector2* pos = Pos();
    AnimParam* x = pos ? pos->X() : nullptr;
    Logic::Node* layer = Layer();
    if (!x || !layer || idx < 0 || static_cast<size_t>(idx) + 1 >= x->KeyFrames.size())
        return ToWorld(f.center + f.step.pivot);
    const float x0 = x->KeyFrames[static_cast<size_t>(idx)]->x_;
    const float x1 = x->KeyFrames[static_cast<size_t>(idx) + 1]->x_;
    const float time = (x0 + (x1 - x0) * t) * layer->GetTimeLineDuration();
    return ToWorld(f.center + f.step.pivot, time);
}

glm::vec3 DataTransform::GetLocalPos3D() const {
    glm::vec3 p = Pos3D() ? Pos3D()->EvalVec3() : glm::vec3(0.0f);
    Logic::Node* layer = Layer();
    if (!layer) return p;
    const float w = layer->ToWorldTime(layer->CCurTime, true);
    for (Logic::Node* a = layer->Parent; a; a = a->Parent) {
        if (a == OpenProject::Current().Root.get() || a == OpenProject::Current().Output.get() || !a->Can3DTrans())
            break;
        if (!a->Is3DEnabled()) continue;
        const glm::vec4 moved = a->GetTransMat3D(a->ToLocalTime(w), nullptr) * glm::vec4(p, 1.0f);
        p = glm::vec3(moved);
    }
    return p;
}

} // namespace Quorvel::Data
