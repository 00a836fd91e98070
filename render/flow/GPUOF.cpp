/*
 * Computes the motion between two frames by blitting through the passes of one material over a
 * pyramid of float targets, then draws warped or blurred pictures from such a flow. Init must
 * succeed first: it builds the levels, finest first, and a private copy of the material.
 * Coarse2FineFlow fills both grey pyramids from the finest level down, then solves from the
 * coarsest level back up. WarpOut and MotionBlurOut use the flow the caller passes in, not the one
 * held here. They all share the one material, so each call sets the properties for its own draw.
 */
#include "render/flow/GPUOF.h"

#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Graphics.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Renderer {

namespace {
// These are the pass numbers given to Blit, so they must keep the order of the passes in the
// "optical_flow" shader.
enum Pass { kGrey = 0, kResample = 1, kSolve = 2, kWarp = 3, kBlur = 4, kDown = 5, kLinearise = 6 };

// Clamped so that a sample beyond the edge reads the border texel instead of wrapping to the
// opposite side. Null on failure, which Init checks.
std::shared_ptr<Engine::RenderTexture> FloatTarget(int w, int h, Engine::TextureFormat format) {
    auto rt = Engine::RenderTexture::Create(w, h, 0, format);
    if (rt) rt->SetWrapMode(Engine::WrapMode::Clamp);
    return rt;
}

// Size and texel size in one vector: 640 x 320 gives (640, 320, 0.0015625, 0.003125). Both sides
// must be above zero, which Init ensures by keeping each level at 1 texel or more.
glm::vec4 SizeOf(int w, int h) {
    return glm::vec4(static_cast<float>(w), static_cast<float>(h), 1.0f / static_cast<float>(w),
                     1.0f / static_cast<float>(h));
}
} // namespace

GPUOF::Settings GPUOF::SettingsOf(const Logic::NodeMediaVideo& layer) {
    Settings s;
    layer.GetOpticalFlowRes(s.width, s.height);
    // A layer without GPU acceleration gets 4 levels. The inner iterations and alpha are not taken
    // from the layer and keep their defaults.
    s.levels = layer.IsGPUAccelerated() ? layer.GetOpticalFlowGPULevels() : 4;
    s.pyramidRatio = layer.GetOpticalFlowPyramidRatio();
    s.outerIterations = layer.GetOutterIterCount();
    return s;
}

bool GPUOF::Init(const Logic::NodeMediaVideo& layer) { return Init(SettingsOf(layer)); }

bool GPUOF::Init(const Settings& settings) {
    // Released up front, so a failed Init leaves the object not ready instead of holding targets
    // of the earlier settings.
    Release();
    if (!Engine::GfxContext::Current() || settings.width <= 0 || settings.height <= 0) return false;
    settings_ = settings;
    auto shared = RenderManager::GetMat("optical_flow");
    if (!shared || !shared->GetShader() || shared->GetShader()->IsFallback()) return false;
    // A private copy: the textures and numbers set on it do not reach the cached material that
    // GetMat hands to others.
    mat_ = std::make_shared<Engine::Material>(*shared);
    // Kept below 1 so that each level shrinks, and above 0 so that the second level does not
    // collapse at once.
    const float ratio = std::clamp(settings.pyramidRatio, 0.1f, 0.9f);
    float w = static_cast<float>(settings.width), h = static_cast<float>(settings.height);
    for (int i = 0; i < std::max(settings.levels, 1); ++i) {
        Level l;
        l.w = std::max(static_cast<int>(std::lround(w)), 1);
        l.h = std::max(static_cast<int>(std::lround(h)), 1);
        // The finest level is exempt, so even a tiny flow size gets one level. At ratio 0.5, 100 x
        // 20 gives 100 x 20 and 50 x 10, then stops because 25 x 5 (rounded) is under 8 on its
        // short side.
        if (i > 0 && std::min(l.w, l.h) < 8) break;
        l.a = FloatTarget(l.w, l.h, Engine::TextureFormat::R32F);
        l.b = FloatTarget(l.w, l.h, Engine::TextureFormat::R32F);
        l.flow = FloatTarget(l.w, l.h, Engine::TextureFormat::RG32F);
        l.flow0 = FloatTarget(l.w, l.h, Engine::TextureFormat::RG32F);
        l.scratch = FloatTarget(l.w, l.h, Engine::TextureFormat::RG32F);
        l.lin = FloatTarget(l.w, l.h, Engine::TextureFormat::RGBA32F);
        // One missing target drops the whole pyramid, so a ready object has all six targets on
        // every level.
        if (!l.a || !l.b || !l.flow || !l.flow0 || !l.scratch || !l.lin) {
            Release();
            return false;
        }
        levels_.push_back(std::move(l));
        // Scaled from the unrounded size, so rounding errors do not add up from level to level.
        w *= ratio;
        h *= ratio;
    }
    return true;
}

void GPUOF::Release() {
    levels_.clear();
    mat_.reset();
}

bool GPUOF::Pyramid(const std::shared_ptr<Engine::Texture>& frame, bool first) {
    auto& top = levels_.front();
    // The grey pass also resamples the frame to the flow size, which is why frames of any size are
    // accepted; the lower levels are made from grey pictures only.
    Engine::Graphics::Blit(frame, first ? top.a : top.b, mat_.get(), kGrey);
    for (size_t i = 1; i < levels_.size(); ++i) {
        auto& above = levels_[i - 1];
        auto& l = levels_[i];
        Engine::Graphics::Blit(first ? above.a : above.b, first ? l.a : l.b, mat_.get(), kDown);
    }
    return true;
}

std::shared_ptr<Engine::RenderTexture> GPUOF::Coarse2FineFlow(const std::shared_ptr<Engine::Texture>& a,
                                                              const std::shared_ptr<Engine::Texture>& b) {
    if (!Ready() || !a || !b) return nullptr;
    Pyramid(a, true);
    Pyramid(b, false);
    const float alpha2 = settings_.alpha * settings_.alpha;
    mat_->SetFloat("_Alpha2", alpha2);
    // The test comes before the decrement, so the unsigned index never wraps inside the loop: four
    // levels run 3, 2, 1, 0.
    for (size_t k = levels_.size(); k-- > 0;) {
        auto& l = levels_[k];
        // The flow starts from the coarser level's (in texture units, so only resampled).
        if (k + 1 < levels_.size()) {
            Engine::Graphics::Blit(levels_[k + 1].flow, l.flow, mat_.get(), kResample);
        } else {
            // The coarsest level has nothing to start from, and its target may still hold the flow
            // of the previous call, so it is set to zero motion.
            Engine::Graphics::SetRenderTarget(l.flow);
            Engine::Graphics::ClearRenderTarget(false, true, glm::vec4(0.0f));
        }
        mat_->SetVector("_Size", SizeOf(l.w, l.h));
        mat_->SetTexture("_A", l.a);
        mat_->SetTexture("_B", l.b);
        for (int outer = 0; outer < std::max(settings_.outerIterations, 1); ++outer) {
            // The inner steps keep changing the flow, so the estimate this linearisation starts
            // from is held apart in flow0.
            Engine::Graphics::CopyTexture(l.flow, 0, l.flow0, 0);
            mat_->SetTexture("_Flow0", l.flow0);
            Engine::Graphics::Blit(l.a, l.lin, mat_.get(), kLinearise);
            mat_->SetTexture("_Lin", l.lin);
            for (int inner = 0; inner < std::max(settings_.innerIterations, 1); ++inner) {
                mat_->SetTexture("_Flow", l.flow);
                // A draw cannot read the target it writes, so each step writes to scratch and the
                // two are swapped. The swap changes which target is the flow, hence "_Flow" is
                // bound again at every step.
                Engine::Graphics::Blit(l.flow, l.scratch, mat_.get(), kSolve);
                std::swap(l.flow, l.scratch);
            }
        }
    }
    // The swaps decide which target this is: 5 outer by 6 inner steps make 30 swaps and end on the
    // same target, while an odd total ends on the other. Callers should use the pointer returned
    // by each call.
    return levels_.front().flow;
}

bool GPUOF::WarpOut(const std::shared_ptr<Engine::Texture>& a, const std::shared_ptr<Engine::Texture>& b,
                    const std::shared_ptr<Engine::Texture>& flow, float t,
                    const std::shared_ptr<Engine::RenderTexture>& out) {
    if (!mat_ || !a || !b || !flow || !out) return false;
    mat_->SetTexture("_A", a);
    mat_->SetTexture("_B", b);
    mat_->SetTexture("_Flow", flow);
    // A fraction outside the two frames is held at the nearer one: 1.2 draws as 1.
    mat_->SetFloat("_T", std::clamp(t, 0.0f, 1.0f));
    Engine::Graphics::Blit(a, out, mat_.get(), kWarp);
    return true;
}

bool GPUOF::MotionBlurOut(const std::shared_ptr<Engine::Texture>& picture, const std::shared_ptr<Engine::Texture>& flow,
                          float length, float dispersion, bool forward,
                          const std::shared_ptr<Engine::RenderTexture>& out) {
    if (!mat_ || !picture || !flow || !out) return false;
    mat_->SetTexture("_Flow", flow);
    // Length and dispersion go to the shader as given, without the clamp that WarpOut puts on its
    // fraction, so their range is up to the caller.
    mat_->SetFloat("_Length", length);
    mat_->SetFloat("_Dispersion", dispersion);
    mat_->SetInt("_Direction", forward ? 1 : 0);
    Engine::Graphics::Blit(picture, out, mat_.get(), kBlur);
    return true;
}

} // namespace Quorvel::Renderer
