#include "props/effects/AESkew.h"

#include "model/ProjectConfig.h"
#include "core/Util.h"
#include "props/effects/AEParamRead.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::AE {

namespace {
constexpr float kPi = 3.14159265f;
// Past this the image is a smear of single pixels; it keeps the matrix finite at tan 90 degrees.
constexpr float kMaxShear = 1000.0f;
} // namespace

void AESkew::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

float AESkew::ShearOf(float halfTurns) {
    const float t = std::tan(halfTurns * kPi);
    if (!std::isfinite(t)) return 0.0f;
    return std::clamp(t, -kMaxShear, kMaxShear);
}

glm::mat4 AESkew::GetTransMat(float time) const {
    using namespace ParamRead;
    const glm::vec2 a = Vec2At(de_, "_skew_amount", time);
    const float theta = FloatAt(de_, "_skew_axis", time) * kPi / 180.0f;
    const glm::vec2 r = Util::Rotate(glm::vec2(1.0f, 1.0f), theta);
    glm::mat4 k(1.0f); // glm is column-major: k[column][row]
    k[1][0] = r.y * ShearOf(a.x);
    k[0][1] = r.x * ShearOf(a.y);
    const glm::vec2 s = Has(de_, "_skew_scale") ? Vec2At(de_, "_skew_scale", time, glm::vec2(1.0f)) : glm::vec2(1.0f);
    // A zero scale would make the matrix infinite; the smallest scale shows a point instead.
    auto inverse = [](float v) { return 1.0f / (std::abs(v) < 1e-4f ? std::copysign(1e-4f, v) : v); };
    glm::mat4 scale(1.0f);
    scale[0][0] = inverse(s.x);
    scale[1][1] = inverse(s.y);
    return k * scale;
}

void AESkew::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                    const Engine::RenderTargetIdentifier& target, bool) {
    const float t = ParamRead::LayerTime(de_);
    const float fps = std::max(ProjectConfig::Instance().FPS(), 1.0f);
    const float prev = std::max(t - 1.0f / fps, 0.0f);
    cmd.SetGlobalTexture("_SourceTexMirror", source);
    cmd.SetGlobalVector("_skew_pivot_prev",
                        glm::vec4(ParamRead::Vec2At(de_, "_skew_pivot", prev, glm::vec2(0.5f)), 0.0f, 0.0f));
    cmd.SetGlobalMatrix("_skew_mat", GetTransMat(t));
    cmd.SetGlobalMatrix("_skew_mat_prev", GetTransMat(prev));
    cmd.Blit(source, target, Mat());
}

} // namespace Quorvel::AE
