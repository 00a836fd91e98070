// The 2D text view's per-character effect pass (ViewText::RenderEffects).
#include "props/text/ViewText.h"

#include "model/ProjectConfig.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "props/effects/AssetEffect.h"
#include "props/effects/DataEffect.h"
#include "props/text/DataTextAnimation.h"
#include "props/text/TextParamRead.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <functional>

namespace Quorvel::Text {

namespace {
using Renderer::RenderCommand;
using Renderer::RenderManager;
constexpr const char* kGlitch = "_Effect/_AssetStore/_Glitch/_GlitchLine";
constexpr const char* kGlow = "_Effect/_AssetStore/_Shine/_Glow";
constexpr const char* kDirBlur = "_Effect/_AssetStore/_Blur/_DirectionalBlur";

// Fixed settings of an effect made for the pass; keys the asset does not have are left alone.
void SetFloat(Data::NData& e, const char* key, float v) {
    if (auto p = e.Get<Data::AnimParam>(key)) p->Set(v, false);
}
void SetVec2(Data::NData& e, const char* key, glm::vec2 v) {
    if (auto p = e.Get<Data::PVector2>(key)) {
        p->X()->Set(v.x, false);
        p->Y()->Set(v.y, false);
    }
}
// Index of character i's first vertex in the text mesh (pages follow one another), or -1.
int MeshVertex(const Engine::TextInfo& info, int i) {
    if (i < 0 || i >= static_cast<int>(info.characterInfo.size())) return -1;
    const auto& ci = info.characterInfo[static_cast<size_t>(i)];
    if (ci.materialReferenceIndex < 0 || ci.materialReferenceIndex >= static_cast<int>(info.meshInfo.size())) return -1;
    int base = 0;
    // Each earlier page counts as many vertices as the shortest of its three arrays holds. With
    // pages of 8 and 4 vertices before it, vertex 4 of the third page is mesh vertex 16.
    for (int k = 0; k < ci.materialReferenceIndex; ++k) {
        const auto& m = info.meshInfo[static_cast<size_t>(k)];
        base += static_cast<int>(std::min({m.vertices.size(), m.colors32.size(), m.uvs0.size()}));
    }
    const auto& m = info.meshInfo[static_cast<size_t>(ci.materialReferenceIndex)];
    const int count = static_cast<int>(std::min({m.vertices.size(), m.colors32.size(), m.uvs0.size()}));
    // All four corners must lie inside the page, since callers write four colours from the
    // returned index. Of 12 vertices, a start at 8 passes and a start at 9 gives -1.
    return ci.vertexIndex >= 0 && ci.vertexIndex + 4 <= count ? base + ci.vertexIndex : -1;
}
// Runs an effect prop from `from` into `to` after its globals, as the pass of a layer would.
void RunEffect(Data::NData& prop, Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& from,
               const Engine::RenderTargetIdentifier& to, const std::function<void()>& globals) {
    auto* effect = dynamic_cast<Data::DataEffect*>(&prop);
    auto* ae = effect ? effect->AE() : nullptr;
    // A prop that is no DataEffect, or has no asset effect, passes the picture through unchanged,
    // so the composite that follows still has the character to show.
    if (!ae) {
        cmd.Blit(from, to);
        return;
    }
    // The caller's globals are set between SetShader and Render, so they are in place when the
    // pass is recorded and replace a value of the same name set earlier.
    effect->SetShader(from, cmd);
    globals();
    ae->Render(cmd, from, to, false);
}
} // namespace

std::shared_ptr<Data::NData>& ViewText::EffectProp(std::shared_ptr<Data::NData>& slot, const char* path, bool& made) {
    // `made` is taken before the slot is filled. It is also true when Create returned null, so
    // callers test the slot as well, and the next call tries again.
    made = !slot;
    if (!slot) slot = Data::DataEffect::Create(path, Layer());
    return slot;
}

// UpdateText lays out the text and fills the animation records; one record then names the
// animating characters. The rest of the text is blended into the target first, and after that each
// animating character goes through one shared picture, its effect and the blend in turn, so later
// characters lie over earlier ones.
bool ViewText::RenderEffects(int effect, const glm::mat4& curMat, Data::NData& dta,
                             const Engine::RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    Logic::Node* node = Layer();
    const float time = node ? node->CCurTime : 0.0f;
    std::vector<TextPipe> pipes;
    UpdateText(time, &pipes);
    if (!cmd || pipes.empty() || !fontAsset_ || !Text || !Text->GetMesh()) return false;
    // The first record serves when `_apply_on` truncates to 0 and the last otherwise; with a
    // single record both are the same.
    const TextPipe& pipe = Data::TruncToInt(FloatAt(dta, "_apply_on", time, 0.0f)) == 0 ? pipes.front() : pipes.back();
    const auto& cur = pipe.CurChars;

    // Scratch meshes only grow, so a frame with fewer animating characters makes none.
    if (meshBuffer_.size() < cur.size() + 1 || !meshBuffer_.front()) {
        // Slot 0 is for the still characters and slot k + 1 for animating character k, so three of
        // them need four meshes. An empty buffer meets the size test first, which keeps front()
        // from being called on it.
        meshBuffer_.clear();
        for (size_t i = 0; i < cur.size() + 1; ++i) meshBuffer_.push_back(Engine::Mesh::Create());
    }
    // The layout is the one UpdateText just made: its character records index the mesh.
    const Engine::TextInfo& info = Text->Info();

    // The characters not animating, drawn once.
    auto& plain = *meshBuffer_[0];
    CopyToMesh(plain);
    std::vector<glm::vec4> colors = plain.Colors();
    // The corners turn fully transparent instead of being removed, which keeps the vertex indices
    // from MeshVertex valid for the others.
    for (int c : cur)
        if (int v = MeshVertex(info, c); v >= 0)
            for (int j = 0; j < 4; ++j) colors[static_cast<size_t>(v + j)] = glm::vec4(0.0f);
    plain.SetColors(colors);
    RenderManager::GetTempRT("TextNonEffect", -1, -1, Engine::FilterMode::Bilinear, 1);
    BeginDraw(*cmd, drawSource_, "TextNonEffect", true);
    DrawMesh(*cmd, meshBuffer_[0], curMat);
    RenderCommand::Blend("TextNonEffect", target);

    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    RenderManager::GetTempRT("TextEffect", -1, -1, Engine::FilterMode::Bilinear, 1);
    const auto gradient = Data::DataTextAnimation::GetGradientColors(Text->colorGradient);
    for (size_t k = 0; k < cur.size(); ++k) {
        auto& mesh = *meshBuffer_[k + 1];
        CopyToMesh(mesh);
        std::vector<glm::vec4> cols = mesh.Colors();
        // Multiplying keeps the character's own colour and fade under the gradient, corner by
        // corner, while the other visible characters go to zero.
        for (int v : pipe.VisibleChars)
            if (int first = MeshVertex(info, v); first >= 0)
                for (int j = 0; j < 4; ++j)
                    cols[static_cast<size_t>(first + j)] *= v == cur[k] ? gradient[static_cast<size_t>(j)]
                                                                        : glm::vec4(0.0f);
        mesh.SetColors(cols);
        // The characters share this target, so it is cleared first; otherwise the previous one
        // would be drawn again with this one.
        BeginDraw(*cmd, drawSource_, "TextEffect", true);
        DrawMesh(*cmd, meshBuffer_[k + 1], curMat);

        // A character without a recorded progress counts as 0. The clamp keeps the settings
        // between their start and end values: from 10 to 2, a progress of 0.25 gives 8 and one of
        // 1.3 gives 2.
        const float p = k < pipe.CurPs.size() ? pipe.CurPs[k] : 0.0f;
        const float q = std::clamp(p, 0.0f, 1.0f);
        auto lerp = [&](const char* from, const char* to) {
            const float a = FloatAt(dta, from, time, 0.0f);
            return a + q * (FloatAt(dta, to, time, 0.0f) - a);
        };
        bool made = false;
        if (effect == 1) {
            const std::string blurred = RenderCommand::DoGaussianBlur("TextEffect", w, h,
                                                                      lerp("_start_blur", "_end_blur"), "_bluredTex");
            RenderCommand::Blend(blurred, target);
            RenderManager::ReleaseTempRT(blurred);
        } else if (effect == 2) {
            auto& glitch = EffectProp(glitch_, kGlitch, made);
            // These settings are written once, when the prop is new; the amount that changes with
            // progress goes in as a global on each run.
            if (made && glitch) {
                SetFloat(*glitch, "_width", 0.7f);
                SetFloat(*glitch, "_offset", 0.85f);
                SetFloat(*glitch, "_speed", 2.0f);
            }
            const float amount = lerp("_start_glitch", "_end_glitch");
            RenderManager::GetTempRT("TempGlitch", -1, -1, Engine::FilterMode::Bilinear, 1);
            if (glitch)
                RunEffect(*glitch, *cmd, "TextEffect", "TempGlitch", [&] {
                    cmd->SetGlobalFloat("_amount", amount);
                    cmd->SetGlobalTexture("_SourceTex", "TextEffect");
                });
            RenderCommand::Blend("TempGlitch", target);
            RenderManager::ReleaseTempRT("TempGlitch");
        } else if (effect == 3) {
            RenderManager::GetTempRT("TempGlitch", -1, -1, Engine::FilterMode::Bilinear, 1);
            auto& glow = EffectProp(glow_, kGlow, made);
            if (made && glow) {
                SetVec2(*glow, "_BloomThreshold", {0.0f, 1.0f});
                SetFloat(*glow, "_BloomScattering", 20.0f);
            }
            const float intensity = lerp("_start_glow", "_end_glow");
            if (glow)
                RunEffect(*glow, *cmd, "TextEffect", "TempGlitch", [&] {
                    cmd->SetGlobalFloat("_BloomIntensity", intensity);
                    // Kind 4 sets another value under this name, so the threshold is written again
                    // for each character.
                    cmd->SetGlobalVector("_BloomThreshold", glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));
                    cmd->SetGlobalTexture("_SourceTex", "TextEffect");
                });
            RenderCommand::Blend("TempGlitch", target);
            RenderManager::ReleaseTempRT("TempGlitch");
        } else if (effect == 4) {
            RenderManager::GetTempRT("TempGlitch", -1, -1, Engine::FilterMode::Bilinear, 1);
            auto& dir = EffectProp(dirBlur_, kDirBlur, made);
            if (made && dir) {
                SetFloat(*dir, "_direction", 90.0f);
                SetFloat(*dir, "_samples", 200.0f);
            }
            const float radius = lerp("_start_blur", "_end_blur");
            if (dir)
                RunEffect(*dir, *cmd, "TextEffect", "TempGlitch", [&] {
                    cmd->SetGlobalFloat("_radius", radius);
                    cmd->SetGlobalTexture("_SourceTex", "TextEffect");
                });
            RenderManager::GetTempRT("TempGlitch2", -1, -1, Engine::FilterMode::Bilinear, 1);
            // The glow prop is shared with kind 3. This call overwrites `made`, so the blur's
            // first-use settings have to be applied before it.
            auto& glow = EffectProp(glow_, kGlow, made);
            if (made && glow) SetVec2(*glow, "_BloomThreshold", {0.0f, 1.0f});
            if (glow)
                RunEffect(*glow, *cmd, target, "TempGlitch2", [&] {
                    // The glow grows with the blur radius but does not vanish with it: radius 0
                    // gives 1 and radius 3 gives 4.
                    cmd->SetGlobalFloat("_BloomIntensity", radius + 1.0f);
                    cmd->SetGlobalVector("_BloomThreshold", glm::vec4(p - 0.1f, 1.0f, 0.0f, 0.0f));
                    cmd->SetGlobalTexture("_SourceTex", "TempGlitch");
                });
            RenderCommand::BlendAdditive("TempGlitch2", target);
            RenderManager::ReleaseTempRT("TempGlitch");
            RenderManager::ReleaseTempRT("TempGlitch2");
        }
        // Any other kind composites nothing for the character.
    }
    RenderManager::ReleaseTempRT("TextEffect");
    RenderManager::ReleaseTempRT("TextNonEffect");
    return true;
}

} // namespace Quorvel::Text
