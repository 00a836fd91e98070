/*
 * Keeps a trail alive across renders in a pair of state buffers and moves its head along the
 * prop's path. Each derived Render calls Begin first and stops if it returns false, then sets its
 * off flag, uploads the path with SetPathShader and calls Advance to update the state and draw.
 * The path is sampled at the layer's current time, so animated points, centre, rotation and scale
 * follow the timeline.
 */
#include "props/effects/AETrail.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::AE {

namespace {
// A missing list, an index past its end or an entry of another type gives zero, so a path with
// short tangent lists yields straight handles instead of failing.
glm::vec2 PointAt(const std::shared_ptr<Data::PList>& list, size_t k, float time) {
    if (!list || k >= list->List.size()) return glm::vec2(0.0f);
    auto v = std::dynamic_pointer_cast<Data::PVector2>(list->List[k]);
    return v ? v->EvalVec2(time) : glm::vec2(0.0f);
}
std::shared_ptr<Data::PPath> PathOf(Data::DataEffect* de) { return de ? de->Get<Data::PPath>("_shape_path") : nullptr; }
} // namespace

// Flattens the path into cubic segments: p0s holds the start point and its handle, p1s the end
// point and its handle. Handles are stored as offsets, so the end point's position is added; a
// start of (0.2, 0.5) with offset (0.1, 0) gives (0.2, 0.5, 0.3, 0.5). Unused entries stay zero.
AETrail::PathArrays AETrail::BuildPathArrays(Data::PPath& path, float time) {
    PathArrays a;
    a.p0s.assign(kArraySize, glm::vec4(0.0f));
    a.p1s.assign(kArraySize, glm::vec4(0.0f));
    const int n = path.P0s ? static_cast<int>(path.P0s->List.size()) : 0;
    const bool closed = path.Closed && path.Closed->Boolean();
    // Four points make four segments when closed and three when open. The cap must not exceed
    // kArraySize, since the loop writes by segment index.
    a.segments = std::min(closed ? n : std::max(n - 1, 0), kMaxSegments);
    for (int i = 0; i < a.segments; ++i) {
        // Only a closed path reaches i + 1 == n, where the last segment returns to point 0.
        const size_t si = static_cast<size_t>(i), j = i + 1 == n ? 0 : si + 1;
        const glm::vec2 p0 = PointAt(path.P0s, si, time), p3 = PointAt(path.P0s, j, time);
        a.p0s[si] = glm::vec4(p0, p0 + PointAt(path.P1s, si, time));
        a.p1s[si] = glm::vec4(p3, p3 + PointAt(path.P2s, si, time));
    }
    return a;
}

void AETrail::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    // Dropping the state buffers keeps a trail drawn for the earlier prop from carrying over.
    state_.Release();
    auto* layer = de_ ? de_->Layer() : nullptr;
    transform_ = layer ? layer->Transform().get() : nullptr;
    // A new prop follows a circle until the user draws a path.
    if (auto path = PathOf(de_); path && path->P0s && path->P0s->List.empty()) path->MakeCircle();
}

bool AETrail::PathClosed() const {
    auto path = PathOf(de_);
    return path && path->Closed && path->Closed->Boolean();
}

// Prepares the state buffers at the root size and checks that there is a path with at least two
// points. On failure it has already copied the source to the target, so the caller must simply
// return.
bool AETrail::Begin(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                    const Engine::RenderTargetIdentifier& target) {
    int w = 0, h = 0;
    RootSize(w, h);
    state_.Init(cmd, w, h, true);
    auto path = PathOf(de_);
    if (!state_.Exists() || !path || !path->P0s || path->P0s->List.size() < 2) {
        cmd.Blit(source, target);
        return false;
    }
    return true;
}

// Needs a successful Begin before it, because the path is dereferenced without a check.
void AETrail::SetPathShader(Engine::CommandBuffer& cmd) {
    auto path = PathOf(de_);
    const float t = ParamRead::LayerTime(de_);
    const PathArrays a = BuildPathArrays(*path, t);
    cmd.SetGlobalInt("_path_seg_count", a.segments);
    cmd.SetGlobalVectorArray("_path_p0s", a.p0s);
    cmd.SetGlobalVectorArray("_path_p1s", a.p1s);
    const glm::vec2 dir = transform_ ? transform_->GetViewportFixRatio(false) : glm::vec2(1.0f);
    // Sends the height relative to the width, so (2, 1) becomes (1, 0.5); a zero width falls back
    // to 1 to avoid the division.
    cmd.SetGlobalVector("_viewport_ratio", glm::vec4(1.0f, dir.x != 0.0f ? dir.y / dir.x : 1.0f, 0.0f, 0.0f));
    const glm::vec2 c = path->Center() ? path->Center()->EvalVec2(t) : glm::vec2(0.5f);
    cmd.SetGlobalVector("_shape_center", glm::vec4(c, 0.0f, 0.0f));
    cmd.SetGlobalFloat("_shape_rotation", path->Rotation() ? path->Rotation()->Eval(t) : 0.0f);
    cmd.SetGlobalFloat("_shape_scale", path->Scale() ? path->Scale()->Eval(t) : 1.0f);
    cmd.SetGlobalFloat("_evolution", ParamRead::FloatAt(de_, "_evolution", t));
    // One frame ahead, 0.04 seconds at 25 FPS, so the shader knows the stretch of path covered
    // during this frame.
    cmd.SetGlobalFloat("_next_evolution",
                       ParamRead::FloatAt(de_, "_evolution", t + 1.0f / ProjectConfig::Instance().FPS()));
}

// Steps the state twice, First to Second and back, so the newest result is in First again, where
// the draw below and the next render expect it.
void AETrail::Advance(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                      const Engine::RenderTargetIdentifier& target, const char* mapName) {
    cmd.SetGlobalTexture("_prev_buffer", state_.First);
    cmd.Blit(state_.First, state_.Second, Mat(), 0);
    cmd.SetGlobalTexture("_prev_buffer", state_.Second);
    cmd.Blit(state_.Second, state_.First, Mat(), 0);
    cmd.SetGlobalTexture(mapName, state_.First);
    cmd.Blit(source, target, Mat(), 1);
}

void AETrail::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                              const std::shared_ptr<Engine::RenderTexture>& preview) {
    CopyInOwnStep(source, preview);
}

void AETrailLight::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                          const Engine::RenderTargetIdentifier& target, bool) {
    if (!Begin(cmd, source, target)) return;
    const float e = ParamRead::Float(de_, "_evolution");
    const bool off = ParamRead::Float(de_, "_radius") <= 0.0001f || OutsideOpenPath(PathClosed(), e);
    // Being off only sets a flag; Advance still runs, so the stored trail goes on being updated.
    cmd.SetGlobalInt("_disable", off ? 1 : -1);
    SetPathShader(cmd);
    Advance(cmd, source, target, "_light_map");
}

void AETrailRipple::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                           const Engine::RenderTargetIdentifier& target, bool) {
    if (!Begin(cmd, source, target)) return;
    const float e = ParamRead::Float(de_, "_evolution");
    const bool off = ParamRead::Float(de_, "_distortion") <= 0.0001f || ParamRead::Float(de_, "_radius") <= 0.0001f ||
                     OutsideOpenPath(PathClosed(), e);
    // A distortion or radius of practically zero, or a position outside an open path, sets the
    // flag to 1, and the state still advances.
    cmd.SetGlobalInt("_fade", off ? 1 : -1);
    SetPathShader(cmd);
    // This is the size of the state buffer, not the project's resolution, and it goes through the
    // shared command buffer.
    if (auto shared = Renderer::RenderManager::SharedCommandBuffer)
        shared->SetGlobalVector("_resolution", glm::vec4(static_cast<float>(state_.First->Width()),
                                                         static_cast<float>(state_.First->Height()), 0, 0));
    Advance(cmd, source, target, "_ripple_map");
}

} // namespace Quorvel::AE
