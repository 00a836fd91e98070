/*
 * Samples a Bezier path parameter at a moment and records it, with the path's placement, as global
 * shader values on a command buffer. Segments builds the arrays, SetShader sends them, and
 * SetPropShader first sends what the prop itself holds and then passes its path to SetShader.
 * Nothing is drawn here, so these calls belong before the blit whose shader reads the values.
 */
#include "props/models/PathUpload.h"

#include "engine/base/Numbers.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "model/params/NodeBase.h"
#include "props/models/ModelParams.h"
#include "props/shapes/ShapeShader.h"

#include <cmath>

namespace Quorvel::Models {

namespace {
// A missing list or entry counts as (0, 0), so lists of unequal length still give a segment.
glm::vec2 PointAt(const std::shared_ptr<Data::PList>& list, size_t i, float t) {
    auto v = list ? list->Get<Data::PVector2>(i) : nullptr;
    return v ? v->EvalVec2(t) : glm::vec2(0.0f);
}
} // namespace

PathSegments PathUpload::Segments(Data::PPath& path, float t) {
    PathSegments s;
    // Both arrays keep their full length for every path, with zeros after the last segment.
    s.p0s.assign(PathSegments::kEntries, glm::vec4(0.0f));
    s.p1s.assign(PathSegments::kEntries, glm::vec4(0.0f));
    const int points = path.P0s ? static_cast<int>(path.P0s->Count()) : 0;
    // Truncated towards zero: 0.9 is still open, 1.0 is closed.
    const bool closed = path.Closed && Engine::SaturateToInt<int>(std::trunc(path.Closed->Eval(t))) > 0;
    // Four points make 3 segments when open and 4 when closed. The -1 of an empty open path passes
    // through the clamp and the loop does not run.
    const int n = closed ? points : points - 1;
    s.count = n < PathSegments::kMaxSegments ? n : PathSegments::kMaxSegments;
    for (int i = 0; i < s.count; ++i) {
        // The closing segment ends at point 0.
        const int j = i + 1 == points ? 0 : i + 1;
        const glm::vec2 a = PointAt(path.P0s, static_cast<size_t>(i), t);
        const glm::vec2 b = PointAt(path.P0s, static_cast<size_t>(j), t);
        const glm::vec2 c0 = PointAt(path.P1s, static_cast<size_t>(i), t);
        const glm::vec2 c1 = PointAt(path.P2s, static_cast<size_t>(i), t);
        // Control points are stored as offsets: the first from the segment's start, the second
        // from its end, though both are looked up by the start's index i.
        s.p0s[static_cast<size_t>(i)] = glm::vec4(a, a + c0);
        s.p1s[static_cast<size_t>(i)] = glm::vec4(b, b + c1);
    }
    return s;
}

void PathUpload::SetShader(Data::PPath* path, float t, Engine::CommandBuffer& cmd) {
    if (!path) return;
    PathSegments s = Segments(*path, t);
    cmd.SetGlobalInt("_path_seg_count", s.count);
    cmd.SetGlobalVectorArray("_path_p0s", std::move(s.p0s));
    cmd.SetGlobalVectorArray("_path_p1s", std::move(s.p1s));
    // Where the path's origin sits, from the picture's centre (the shaders add the points to it).
    const glm::vec2 centre = path->Center() ? path->Center()->EvalVec2(t) - glm::vec2(0.5f) : glm::vec2(0.0f);
    cmd.SetGlobalVector("_shape_center", glm::vec4(centre, 0.0f, 0.0f));
    cmd.SetGlobalFloat("_shape_rotation", path->Rotation() ? path->Rotation()->Eval(t) : 0.0f);
    cmd.SetGlobalFloat("_shape_scale", path->Scale() ? path->Scale()->Eval(t) : 1.0f);
}

void PathUpload::SetPropShader(Data::NData& prop, const Data::DataTransform* transform,
                               const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    const glm::vec2 fix = Shapes::ShapeShader::ViewportRatio(transform);
    // A fix of (2, 1) gives 0.5; a zero width gives 0 instead of a division by zero.
    cmd.SetGlobalVector("_viewport_ratio", glm::vec4(1.0f, fix.x != 0.0f ? fix.y / fix.x : 0.0f, 0.0f, 0.0f));
    // Null when the source is not a render texture; the parameters then receive null.
    auto* src = dynamic_cast<Engine::RenderTexture*>(source.TextureRef().get());
    for (auto& [key, p] : prop.Params)
        if (p) p->SetShader(&cmd, src);
    cmd.SetGlobalFloat("_cur_time", prop.Node ? prop.Node->ToWorldTime(prop.Node->GetCurTime(), true) : 0.0f);
    SetShader(prop.Get<Data::PPath>("_shape_path").get(), ModelParams::Time(prop), cmd);
}

} // namespace Quorvel::Models
