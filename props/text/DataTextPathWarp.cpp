/*
 * Moves the character quads of a text layout onto a Bezier path. The path comes from the modifier
 * itself or from a shape on a picked node; BuildPath samples it once per call into a contour, and
 * each character is then placed on that contour by the static UpdatePath. Characters that find no
 * place keep their laid-out vertices and are reported by index. Path values follow the time of the
 * path's owner, the modifier's own settings that of its layer.
 */
#include "props/text/DataTextPathWarp.h"

#include "model/ProjectConfig.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/TransformMath.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/PPath.h"
#include "model/params/ParamTable.h"
#include "ops/OPNewProp.h"
#include "props/shapes/views/VectorGraphicExtension.h"
#include "props/text/TextParamRead.h"
#include "props/text/ViewText.h"

#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataTextPathWarp, "Quorvel.Data.DataTextPathWarp", NData) {}

namespace {
// A missing list or entry counts as the zero vector, so a missing handle falls onto its anchor
// instead of failing.
glm::vec2 PointAt(const std::shared_ptr<PList>& list, size_t i, float t) {
    auto v = list ? list->Get<PVector2>(i) : nullptr;
    return v ? v->EvalVec2(t) : glm::vec2(0.0f);
}
} // namespace

DataTextPathWarp::DataTextPathWarp() = default;

DataTextPathWarp::DataTextPathWarp(Logic::NodeBase* node) : NData(node) {
    node_ = dynamic_cast<Logic::NodeViewText2*>(node);
    ParamTable t(*this);
    t.Add(std::make_shared<PPath>("_shape_path", this)).Influence(EParamInfluencer::Curve);
    t.Float("_stretch", 0.98f, 0.0f, 2.0f);
    t.Float("_offset", 0.0f, -1.0f, 1.0f);
    t.Float("_phase", 0.0f, 0.0f, 1.0f);
    t.Switch("_circle");
    t.Switch("_warp_dir", true);
}

void DataTextPathWarp::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    node_ = dynamic_cast<Logic::NodeViewText2*>(node);
}

std::shared_ptr<NData> DataTextPathWarp::CreateInstanceForClone() const {
    return std::make_shared<DataTextPathWarp>(Node);
}

// fixRatio.x must not be 0, as both factors divide by it; UpdatePath passes a positive one. A
// ratio proportional to 1920:1080 gives kx = 1 (up to rounding) and ky = 0.5625.
DataTextPathWarp::WarpPath DataTextPathWarp::BuildPath(PPath& path, float T, glm::vec2 fixRatio) {
    WarpPath w;
    w.kx = fixRatio.x * (1.0f / fixRatio.x);
    w.ky = fixRatio.y / fixRatio.x;
    const size_t n = path.P0s ? path.P0s->Count() : 0;
    w.anchors = static_cast<int>(n);
    w.contour.Closed = path.Closed && TruncToInt(path.Closed->Eval(T)) > 0;
    if (n == 0) return w;
    // A centre of 0.5, 0.5 puts the path's origin at 0, 0 in contour space, so that is the default
    // when the path has none.
    const glm::vec2 c = path.Center() ? path.Center()->EvalVec2(T) : glm::vec2(0.5f);
    const float sc = path.Scale() ? path.Scale()->Eval(T) : 1.0f;
    const float deg = path.Rotation() ? path.Rotation()->Eval(T) : 0.0f;
    auto rot = [deg](glm::vec2 v) { return TransformMath::Rotate(v, deg); };
    std::vector<glm::vec2> anchors(n);
    for (size_t k = 0; k < n; ++k)
        anchors[k] = glm::vec2((c.x - 0.5f) * w.kx, (c.y - 0.5f) * w.ky) + sc * rot(PointAt(path.P0s, k, T));
    // There are as many segments as anchors, even for an open path: the last one leads back to
    // anchor 0, and Closed tells the evaluator which case it has.
    w.contour.Segments.resize(n);
    for (size_t k = 0; k < n; ++k) {
        auto& s = w.contour.Segments[k];
        s.P0 = anchors[k];
        s.P1 = anchors[k] + sc * rot(PointAt(path.P1s, k, T));
        // The second handle is relative to the anchor that ends the segment, though it is stored
        // under the index of the one that starts it.
        s.P2 = anchors[k + 1 < n ? k + 1 : 0] + sc * rot(PointAt(path.P2s, k, T));
    }
    return w;
}

std::optional<std::vector<int>> DataTextPathWarp::UpdatePath(Engine::TextInfo& layout) {
    auto* layer = Layer();
    Text::ViewText* view = node_ ? node_->TextView() : nullptr;
    std::vector<int> unplaced;

    std::shared_ptr<PPath> path;
    Logic::Node* pathOwner = layer;
    // When a path source parameter exists, it replaces the modifier's own path entirely; there is
    // no fall back to that path if the source yields no shape.
    if (auto source = std::dynamic_pointer_cast<PEnum>(GetParam("_path_source"))) {
        pathOwner = dynamic_cast<Logic::Node*>(source->GetPickedNode());
        std::shared_ptr<NData> shape;
        if (pathOwner && pathOwner->Props)
            for (const auto& p : *pathOwner->Props)
                if (p && Logic::IsExactKind(p.get(), "Quorvel.Data.DataShape")) {
                    shape = p;
                    break;
                }
        if (!shape) return std::nullopt;
        path = std::dynamic_pointer_cast<PPath>(shape->GetParam("_shape_path"));
        if (!path) return std::nullopt;
    } else {
        path = std::dynamic_pointer_cast<PPath>(GetParam("_shape_path"));
    }

    const int n = layout.characterCount;
    if (n <= 0) return unplaced;
    const float time = layer ? layer->CCurTime : 0.0f;
    const float T = pathOwner ? pathOwner->CCurTime : time;
    glm::vec2 fix(0.0f);
    if (auto transform = layer ? layer->Transform() : nullptr) fix = transform->GetViewportFixRatio(false);
    // The negated comparison also catches NaN. The fallback takes the ratio from the project's
    // resolution.
    if (!(fix.x > 0.0f) || !std::isfinite(fix.y)) {
        const float w = static_cast<float>(ProjectConfig::Instance().ResWidth()),
                    h = static_cast<float>(ProjectConfig::Instance().ResHeight());
        fix = w > 0 && h > 0 ? glm::normalize(glm::vec2(w, h)) : glm::vec2(1.0f, 0.0f);
    }
    // Without an own path the empty WarpPath has 0 anchors, so every character is reported as
    // unplaced; this differs from the nullopt returned for a missing source.
    const WarpPath warp = path ? BuildPath(*path, T, fix) : WarpPath{};

    const float stretch = Text::FloatAt(*this, "_stretch", time, 0.98f);
    const float phase = Text::FloatAt(*this, "_phase", time, 0.0f);
    const bool circle = Text::SwitchAt(*this, "_circle", time, false);
    const bool warpDir = Text::SwitchAt(*this, "_warp_dir", time, true);
    const float offset = Text::FloatAt(*this, "_offset", time, 0.0f);
    for (int i = 0; i < n; ++i) {
        // One character: p = 0 / 0 lands beyond every segment, which the evaluator reads as the end.
        const float p = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f;
        if (!view || !UpdatePath(layout, i, p, warp, *view, stretch, phase, circle, warpDir, offset))
            unplaced.push_back(i);
    }
    return unplaced;
}

bool DataTextPathWarp::UpdatePath(Engine::TextInfo& layout, int character, float p, const WarpPath& path,
                                  const Text::ViewText& view, float pathStretch, float pathPhase, bool pathCircle,
                                  bool pathWarpDir, float pathOffset) {
    // Stretch scales the spread and phase shifts it: three characters with stretch 0.98 and phase
    // 0 get t = 0, 0.49 and 0.98. All rejections come before the first vertex write, so a refused
    // quad is unchanged.
    float t = p * pathStretch + pathPhase;
    if (path.anchors < 2) return false;
    if (pathCircle) {
        // On a circle t wraps instead of being refused: 1.25 becomes 0.25 and -0.25 becomes 0.75.
        // Exactly 1 stays 1.
        if (t < 0.0f) t = std::fmod(t, 1.0f) + 1.0f;
        else if (t > 1.0f) t = std::fmod(t, 1.0f);
    } else if (t > 1.0f || t < 0.0f) {
        return false;
    }
    int v0 = 0;
    Engine::TextMeshInfo* mesh = layout.Quad(character, v0);
    if (!mesh) return false; // no quad inside its sub-mesh: nothing to place

    glm::vec2 nm(0.0f), tangent(0.0f);
    const glm::vec2 q = Shapes::VectorGraphicExtension::EvalPath(t, path.contour, nm, tangent);
    auto& v = mesh->vertices;
    const glm::vec3 m = (v[static_cast<size_t>(v0)] + v[static_cast<size_t>(v0 + 2)]) * 0.5f;
    const float w = static_cast<float>(ProjectConfig::Instance().ResWidth()),
                h = static_cast<float>(ProjectConfig::Instance().ResHeight());
    // Dividing by kx and ky undoes the contour's scaling, and adding 0.5 moves its origin to the
    // middle of the render target: q = 0, 0 at 1920 x 1080 becomes pixel 960, 540.
    const glm::vec3 W = view.RTToWorld((q.x / path.kx + 0.5f) * w, (q.y / path.ky + 0.5f) * h);
    const float len = glm::length(nm);
    // A vanishing normal gives a zero direction, so the offset has no effect there instead of
    // dividing by almost 0.
    const glm::vec2 nHat = len > 0.00001f ? nm / len : glm::vec2(0.0f);

    float cosA = 1.0f, sinA = 0.0f;
    if (pathWarpDir) {
        float a = 0.0f;
        if (len * 1.0f >= 1e-15f)
            a = std::acos(std::clamp(glm::dot(glm::vec2(0.0f, 1.0f), nm) / len, -1.0f, 1.0f)) * 57.29578f;
        // acos only covers 0 to 180 degrees, so a normal pointing left is mirrored to get the full
        // clockwise angle from up. For a normal of -1, 0 the 90 becomes 270, and the character's
        // up side then points left.
        if (nm.x < 0.0f) a = 360.0f - a;
        const float r = -a * 0.017453292f;
        cosA = std::cos(r);
        sinA = std::sin(r);
    }
    for (int k = 0; k < 4; ++k) {
        glm::vec3& vert = v[static_cast<size_t>(v0 + k)];
        glm::vec3 d = vert - m;
        if (pathWarpDir) d = glm::vec3(d.x * cosA - d.y * sinA, d.x * sinA + d.y * cosA, d.z);
        // The offset is added after the turn and along the normal, so it shifts the whole
        // character without changing its shape.
        vert = glm::vec3(d.x + W.x + nHat.x * pathOffset, d.y + W.y + nHat.y * pathOffset, d.z + W.z);
    }
    return true;
}

} // namespace Quorvel::Data
