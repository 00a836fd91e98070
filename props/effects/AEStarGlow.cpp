/*
 * Draws streaks by extracting the bright part of the source into a reduced target, then smearing
 * it once per direction between two buffers and collecting the results in a composite. The last
 * pass draws the source with that composite bound. The four temporary targets share one working
 * size and live only for the duration of Render.
 */
#include "props/effects/AEStarGlow.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::AE {

namespace {
constexpr const char* kBright = "_brightnessTex";
constexpr const char* kBlur1 = "_blurredTex1";
constexpr const char* kBlur2 = "_blurredTex2";
constexpr const char* kComposite = "_compositeTex";
int Trunc(float v) { return Engine::SaturateToInt<int>(std::trunc(v)); }
} // namespace

// Changes the size in place: 1920 x 1080 with divisor 4 becomes 480 x 270. Each side stays at
// least 1, so a large divisor can't ask for an empty target.
void AEStarGlow::WorkingSize(int divisor, int& width, int& height) {
    const int d = std::max(divisor, 1);
    width = std::max(width / d, 1);
    height = std::max(height / d, 1);
}

float AEStarGlow::Attenuation(float length) {
    // The negated test also catches NaN, which fails every comparison. Above zero, 0.25 gives 0.5,
    // while 4 gives 2 and is capped at 0.99.
    if (!(length > 0.0f)) return 0.0f;
    return std::min(std::sqrt(length), 0.99f);
}

void AEStarGlow::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

void AEStarGlow::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                        const Engine::RenderTargetIdentifier& target, bool) {
    using Renderer::RenderManager;
    using namespace ParamRead;
    const int d = Trunc(Float(de_, "_blur", 1.0f));
    const int n = Trunc(Float(de_, "_streaks"));
    const int a0 = Trunc(Float(de_, "_angle"));
    const int q = Trunc(Float(de_, "_quality"));
    const float length = Float(de_, "_length");
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    WorkingSize(d, w, h);
    for (const char* name : {kBright, kBlur1, kBlur2, kComposite})
        RenderManager::GetTempRT(name, w, h, Engine::FilterMode::Bilinear, 1);
    // Each direction adds to this target, so it must start empty or old contents would show in the
    // streaks.
    Renderer::RenderCommand::Clear(kComposite);
    cmd.Blit(source, kBright, Mat(), 1);
    cmd.SetGlobalFloat("_attenuation", Attenuation(length));
    cmd.SetGlobalInt("_quality", q);
    for (int i = 1; i <= n; ++i) {
        // Dividing 360.0 keeps fractions for counts such as 7. With four streaks from 0 degrees, i
        // = 1 gives 90 and the offset (1, 0), and i = 4 gives 360, the start direction itself. A
        // count of zero or less skips the loop, leaving the composite empty.
        const double angle = (a0 + 360.0 / n * i) * 3.14159265358979323846 / 180.0;
        cmd.SetGlobalVector("_offset",
                            glm::vec4(static_cast<float>(std::sin(angle)), static_cast<float>(-std::cos(angle)), 0, 0));
        cmd.SetGlobalInt("_iteration", 1);
        cmd.SetGlobalTexture("_blur_tex", kBright);
        cmd.Blit(kBright, kBlur1, Mat(), 2);
        for (int j = 2; j <= kSteps; ++j) {
            // The buffers alternate because a pass can't read the target it writes. Step 1 filled
            // the first blur buffer, so even steps write the second and odd steps the first. Step
            // 8 therefore ends in the second, which the pass after this loop reads; an odd kSteps
            // would need the other buffer there.
            const char* from = j % 2 == 0 ? kBlur1 : kBlur2;
            const char* to = j % 2 == 0 ? kBlur2 : kBlur1;
            cmd.SetGlobalInt("_iteration", j);
            cmd.SetGlobalTexture("_blur_tex", from);
            cmd.Blit(from, to, Mat(), 2);
        }
        cmd.SetGlobalTexture("_blur_tex", kBlur2);
        cmd.Blit(kBlur2, kComposite, Mat(), 3);
    }
    cmd.SetGlobalTexture("_composite_tex", kComposite);
    cmd.Blit(source, target, Mat(), 4);
    for (const char* name : {kBright, kBlur1, kBlur2, kComposite}) RenderManager::ReleaseTempRT(name);
}

void AEStarGlow::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                                 const std::shared_ptr<Engine::RenderTexture>& preview) {
    RenderInOwnStep(source, preview);
}

} // namespace Quorvel::AE
