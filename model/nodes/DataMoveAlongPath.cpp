#include "model/nodes/DataMoveAlongPath.h"

#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/PathEval.h"
#include "model/nodes/TransformMath.h"
#include "model/params/ParamTable.h"
#include "model/params/PPath.h"

#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataMoveAlongPath, "Quorvel.Data.DataMoveAlongPath", NData) {}

DataMoveAlongPath::DataMoveAlongPath() = default;

DataMoveAlongPath::DataMoveAlongPath(Logic::NodeBase* node) : NData(node) {
    ParamTable t(*this);
    t.Add(std::make_shared<PPath>("_shape_path", this)).Influence(EParamInfluencer::Curve);
    t.Float("_evolution", 0.0f, 0.0f, 1.0f);
    t.Switch("_circle");
    t.Switch("_warp_dir", true);
}

bool DataMoveAlongPath::WarpDir() const {
    auto p = std::dynamic_pointer_cast<PBool>(GetParam("_warp_dir"));
    return p && TruncToInt(p->Eval()) > 0;
}

bool DataMoveAlongPath::GetPathProperties(glm::vec2& pos, glm::vec2& normal, glm::vec2& tangent) const {
    pos = normal = tangent = glm::vec2(0.0f);
    auto path = std::dynamic_pointer_cast<PPath>(GetParam("_shape_path"));
    if (!path || !path->P0s) return false;
    const size_t n = path->P0s->Count();
    if (n < 2) return false;
    auto evo = std::dynamic_pointer_cast<PFloat>(GetParam("_evolution"));
    auto circle = std::dynamic_pointer_cast<PBool>(GetParam("_circle"));
    float e = evo ? evo->Eval() : 0.0f;
    const bool wrap = circle && TruncToInt(circle->Eval()) > 0;
    if (wrap) {
        if (e < 0.0f) e = std::fmod(e, 1.0f) + 1.0f;
        else if (e > 1.0f) e = std::fmod(e, 1.0f);
    } else {
        e = std::clamp(e, 0.0f, 1.0f);
    }
    const bool closed = path->Closed && TruncToInt(path->Closed->Eval()) > 0;

    auto* layer = static_cast<Logic::Node*>(Node);
    const float t = layer ? layer->CCurTime : 0.0f;
    auto* center = path->Center();
    const glm::vec2 c = center ? center->EvalVec2() : glm::vec2(0.5f);
    auto transform = layer ? layer->Transform() : nullptr;
    const glm::vec2 f = transform ? transform->GetViewportFixRatio(false) : glm::vec2(1.0f);
    const float ax = f.x * (1.0f / f.x);
    const float ay = f.y * (1.0f / f.x);
    auto* rotation = path->Rotation();
    auto* scale = path->Scale();
    const float rdeg = rotation ? rotation->Eval(t) : 0.0f;
    const float k = scale ? scale->Eval(t) : 1.0f;
    auto R = [rdeg](glm::vec2 v) { return TransformMath::Rotate(v, rdeg); };
    auto pointAt = [t](const PList& list, size_t i) {
        auto v = list.Get<PVector2>(i);
        return v ? v->EvalVec2(t) : glm::vec2(0.0f);
    };

    std::vector<glm::vec2> anchors(n);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = R(pointAt(*path->P0s, i));
        anchors[i] = glm::vec2((c.x - 0.5f) * ax + k * a.x, (c.y - 0.5f) * ay + k * a.y);
    }
    std::vector<Logic::PathEval::PathSegment> segments(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t next = i + 1 < n ? i + 1 : 0;
        segments[i].P0 = anchors[i];
        segments[i].P1 = anchors[i] + k * R(path->P1s ? pointAt(*path->P1s, i) : glm::vec2(0.0f));
        segments[i].P2 = anchors[next] + k * R(path->P2s ? pointAt(*path->P2s, i) : glm::vec2(0.0f));
    }
    const glm::vec2 p = Logic::PathEval::EvalPath(segments, closed, e, normal, tangent);
    pos = glm::vec2(p.x / ax, p.y / ay);
    return true;
}

std::shared_ptr<NData> DataMoveAlongPath::CreateInstanceForClone() const {
    return std::make_shared<DataMoveAlongPath>(Node);
}

} // namespace Quorvel::Data
