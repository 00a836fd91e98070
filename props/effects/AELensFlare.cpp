/*
 * Instantiates a flare template and a camera-and-batch setup as scene objects, then on each render
 * lays the flare out and records its mesh into a command buffer. Init must run first, since it
 * fills the handles Draw works from; without a batch or a flare Draw just copies the source.
 * Render packs the host's parameters into a Look and hands it to Draw, which also accepts a Look
 * from elsewhere. The flare and batch persist between draws, so Draw overwrites their scale, tint,
 * position and time before updating them.
 */
#include "props/effects/AELensFlare.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/params/PColor.h"
#include "props/effects/AEParamRead.h"
#include "props/effects/LensFlareRenderer.h"
#include "props/effects/LensFlareTemplates.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Quorvel::AE {

namespace {
std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
// Here orthographicSize spans the full width of the view, and the height follows from the aspect.
// A size of 10 at 1920 x 1080 gives x from -5 to 5 and y from -2.8125 to 2.8125. A zero width
// counts as square.
glm::mat4 FlareProjection(const Engine::Camera& cam, float h, float w) {
    const float d = cam.orthographicSize, a = w != 0.0f ? h / w : 1.0f;
    return glm::ortho(-d / 2, d / 2, -a * d / 2, a * d / 2, cam.nearClip, cam.farClip);
}
} // namespace

// The order of the tests decides names that match twice: "Glow_Streak" gives "_glow". A name that
// matches nothing is scaled as an iris.
std::string AELensFlare::ScaleKey(const std::string& sprite) {
    const std::string s = Lower(sprite);
    if (s.find("glow") != std::string::npos) return "_glow";
    if (s.find("glint") != std::string::npos || s.find("steak") != std::string::npos) return "_glint";
    if (s.find("streak") != std::string::npos) return "_streak";
    return "_iris";
}

glm::vec4 AELensFlare::ScreenParams(int rw, int rh) {
    const float w = static_cast<float>(rw), h = static_cast<float>(rh);
    return {w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h};
}

void AELensFlare::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    // Destroys the objects of an earlier Init, which would otherwise stay in the scene once the
    // handles are overwritten below.
    Release();
    auto* setup = Engine::Templates::Instantiate(LensFlareTemplates::kSetup);
    setupObj_ = setup;
    auto* camObj = setup ? setup->FindChild("FlareCamera") : nullptr;
    auto* batch = camObj ? camObj->GetComponentInChildren<LensFlareBatch>() : nullptr;
    batch_ = batch;
    if (batch) batch->Init();
    auto* flareObj = Engine::Templates::Instantiate("LensFlare/" + Name);
    auto* flare = flareObj ? flareObj->GetComponent<LensFlare>() : nullptr;
    // An instance without a LensFlare component would be reachable through no handle, so Release
    // could not destroy it later.
    if (!flare && flareObj) Engine::SceneObject::DestroyImmediate(flareObj);
    flare_ = flare;
    if (flare) flare->Init();
    if (batch && flare) {
        batch->AddFlare(flare);
        batch->Dirty = true;
    }
}

void AELensFlare::Release() {
    // The batch needs no destruction of its own: it was found below "FlareCamera" inside this
    // setup object. The flare is a separate instance and is destroyed through its owner.
    if (auto* s = setupObj_.Get()) Engine::SceneObject::DestroyImmediate(s);
    if (auto* f = flare_.Get(); f && f->Owner()) Engine::SceneObject::DestroyImmediate(f->Owner());
    setupObj_ = nullptr;
    flare_ = nullptr;
    batch_ = nullptr;
}

glm::vec3 AELensFlare::RTToWorld(glm::vec2 sp, float h, float w) const {
    const LensFlareBatch* batch = batch_.Get();
    const FlareCamera* cam = batch ? batch->Camera() : nullptr;
    if (!cam) return glm::vec3(0.0f);
    glm::mat4 m = FlareProjection(cam->Camera, h, w) * cam->Camera.WorldToCameraMatrix();
    // Replaces the third column (glm stores columns first), so world z no longer influences clip x
    // and y. The inverse then yields the same world x and y whatever the camera's depth range.
    m[2] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
    auto& cfg = ProjectConfig::Instance();
    const glm::mat4 s = glm::ortho(0.0f, static_cast<float>(cfg.ResWidth()), 0.0f, static_cast<float>(cfg.ResHeight()),
                                   -1.0f, 1.0f);
    // Pixels go to clip space through s, then back through the camera. At 1920 x 1080, pixel (480,
    // 540) becomes clip (-0.5, 0); an unrotated camera at the origin with size 10 puts that at
    // world x = -2.5, y = 0.
    const glm::vec4 p = glm::inverse(m) * s * glm::vec4(sp, 0.0f, 1.0f);
    return p.w != 0.0f ? glm::vec3(p) / p.w : glm::vec3(p);
}

AELensFlare::Look AELensFlare::LookOfHost() const {
    using namespace ParamRead;
    Look look;
    look.time = LayerTime(de_);
    look.scale = Float(de_, "_scale", 1.0f);
    auto tint = de_ ? de_->Get<Data::PColor>("_tint") : nullptr;
    const Data::Color c = tint ? tint->EvalColor(look.time) : Data::Color::White();
    look.tint = glm::vec4(c.r, c.g, c.b, c.a * Float(de_, "_brightness", 1.0f));
    // Without their keys glow, glint and streak read as 0, which scales those elements to nothing,
    // while iris falls back to 1.
    look.glow = Float(de_, "_glow");
    look.glint = Float(de_, "_glint");
    look.streak = Float(de_, "_streak");
    look.iris = Float(de_, "_iris", 1.0f);
    look.position = Vec2(de_, "_position", glm::vec2(0.5f));
    // The fraction is cut off, not rounded, so an animated value of 2.9 still selects mode 2.
    look.blendMode = Has(de_, "_blend_mode") ? Engine::SaturateToInt<int>(std::trunc(Float(de_, "_blend_mode"))) : 0;
    return look;
}

void AELensFlare::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                         const Engine::RenderTargetIdentifier& target, bool preview) {
    Draw(cmd, LookOfHost(), source, target, preview);
}

void AELensFlare::Draw(Engine::CommandBuffer& cmd, const Look& look, const Engine::RenderTargetIdentifier& source,
                       const Engine::RenderTargetIdentifier& target, bool preview) {
    using Renderer::RenderManager;
    LensFlareBatch* batch = batch_.Get();
    LensFlare* flare = flare_.Get();
    const FlareCamera* cam = batch ? batch->Camera() : nullptr;
    // Tested before "TempRT" is acquired, so this early return has nothing to release.
    if (!batch || !flare || !cam || !batch->Material()) {
        cmd.Blit(source, target);
        return;
    }
    const int rw = ProjectConfig::Instance().ResWidth(), rh = ProjectConfig::Instance().ResHeight();
    RenderManager::GetTempRT("TempRT", -1, -1, Engine::FilterMode::Bilinear, 1);
    cmd.SetRenderTarget("TempRT");
    // Uses the same projection that RTToWorld inverts. If only one of them changed, the flare
    // would drift away from its requested position.
    cmd.SetViewProjectionMatrices(cam->Camera.WorldToCameraMatrix(),
                                  FlareProjection(cam->Camera, static_cast<float>(rh), static_cast<float>(rw)));
    cmd.SetViewport(0, 0, rw, rh);
    cmd.SetGlobalVector("_WorldSpaceCameraPos", glm::vec4(cam->Camera.position, 0.0f));
    cmd.SetGlobalVector("_ScreenParams", ScreenParams(rw, rh));
    cmd.ClearRenderTarget(true, true, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));

    flare->GlobalScale = look.scale;
    flare->GlobalTint = look.tint;
    // The scales are rewritten on every draw because the same elements are reused and the look may
    // be animated.
    for (auto& e : flare->Elements) {
        const std::string key = ScaleKey(e.Sprite);
        e.Scale = key == "_glow"     ? look.glow
                  : key == "_glint"  ? look.glint
                  : key == "_streak" ? look.streak
                                     : look.iris;
    }
    const glm::vec2 p = look.position;
    const glm::vec3 world = RTToWorld({p.x * static_cast<float>(rw), p.y * static_cast<float>(rh)},
                                      static_cast<float>(rh), static_cast<float>(rw));
    // Only x and y of the converted point are used; the depth is fixed at 1.
    flare->LensPosition = glm::vec3(world.x, world.y, 1.0f);
    flare->NormalizedLensPosition = p;
    batch->Time = look.time;
    // Everything the layout depends on is written above, and the mesh is drawn only after both
    // updates. Moving a setting below them would leave it out of this draw.
    batch->Update();
    batch->UpdateFlares();
    cmd.DrawMesh(batch->Mesh(), glm::mat4(1.0f), *batch->Material());

    cmd.SetGlobalInt("_blend_mode", look.blendMode);
    if (preview) {
        cmd.Blit("TempRT", target);
    } else {
        cmd.SetGlobalTexture("_g_SrcTex", source);
        cmd.SetGlobalTexture("_g_OverlayTex", "TempRT");
        cmd.Blit(source, target, RenderManager::GetMat("_blend_mode", "Quorvel/RenderCommand/"));
    }
    RenderManager::ReleaseTempRT("TempRT");
}

void AELensFlare::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                                  const std::shared_ptr<Engine::RenderTexture>& preview) {
    RenderInOwnStep(source, preview, true);
}

} // namespace Quorvel::AE
