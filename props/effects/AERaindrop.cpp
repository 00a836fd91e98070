/*
 * Draws raindrops in up to two stages. Render first fills the target with pass 0, or with pass 1
 * once the particle view has drawn its trail and distortion maps, and then optionally runs the
 * glass stage through an intermediate target. The view is a scene object that this effect creates
 * on demand and destroys in Release.
 */
#include "props/effects/AERaindrop.h"

#include "model/ProjectConfig.h"
#include "engine/log/Log.h"
#include "props/effects/AEParamRead.h"
#include "props/effects/AEStyles.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "props/mesh/ViewRaindrop.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

namespace Quorvel::AE {

void AERaindrop::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    MakeView();
}

// Does nothing while the handle still resolves, so Render can call it each frame and get a view
// back after Release. The template must be registered before it is instantiated; if that yields no
// object, the handle stays empty.
void AERaindrop::MakeView() {
    if (view_.Get()) return;
    Mesh::ViewRaindrop::RegisterTemplate();
    if (auto* obj = Engine::Templates::Instantiate(Mesh::ViewRaindrop::kTemplatePath))
        view_ = obj->GetComponent<Mesh::ViewRaindrop>();
}

Mesh::ViewRaindrop* AERaindrop::View() const { return view_.Get(); }

void AERaindrop::Release() {
    // Destroys the owning scene object and not just the component, since MakeView instantiated the
    // whole object.
    if (auto* view = view_.Get())
        if (auto* obj = view->Owner()) Engine::SceneObject::Destroy(obj);
    view_ = nullptr;
}

void AERaindrop::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                        const Engine::RenderTargetIdentifier& target, bool) {
    using Renderer::RenderManager;
    MakeView();
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    RenderManager::GetTempRT("_rainTrailTex", w, h, Engine::FilterMode::Bilinear, 1);
    RenderManager::GetTempRT("_rainTrailDistortMap", w, h, Engine::FilterMode::Bilinear, 1);
    if (ParamRead::Float(de_, "_trail/_enable_trail") > 0.0f) {
        if (auto* view = view_.Get(); view && de_) {
            view->RenderTo(source, "_rainTrailDistortMap", "_rainTrailTex", ParamRead::LayerTime(de_), *de_, w, h);
        } else {
            // Temporary targets may hold old contents, so without a view they are cleared before
            // pass 1 reads them.
            Renderer::RenderCommand::Clear("_rainTrailTex");
            Renderer::RenderCommand::Clear("_rainTrailDistortMap");
        }
        cmd.SetGlobalTexture("_rainTrailTex", "_rainTrailTex");
        cmd.SetGlobalTexture("_rainTrailDistortMap", "_rainTrailDistortMap");
        cmd.Blit(source, target, Mat(), 1);
    } else {
        cmd.Blit(source, target, Mat(), 0);
    }
    RenderManager::ReleaseTempRT("_rainTrailTex");
    RenderManager::ReleaseTempRT("_rainTrailDistortMap");
    // Reads the original source again, not the target just drawn.
    if (ParamRead::Has(de_, "_trail2/_enable_trail2") && ParamRead::Float(de_, "_trail2/_enable_trail2") > 0.0f) {
        RenderManager::GetTempRT("_glass_trail", -1, -1, Engine::FilterMode::Bilinear, 1);
        cmd.Blit(source, "_glass_trail", Mat(), 2);
        RenderGlass(cmd, "_glass_trail", target);
        RenderManager::ReleaseTempRT("_glass_trail");
    }
}

void AERaindrop::RenderGlass(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                             const Engine::RenderTargetIdentifier& target) {
    AEStyles::GlassValues v; // the fixed relief of the drops
    // A strength of 5 becomes an intensity of 0.5; a missing parameter gives 0.
    v.intensity = ParamRead::Has(de_, "_trail2/_strength2") ? ParamRead::Float(de_, "_trail2/_strength2") * 0.1f : 0.0f;
    AEStyles::DrawGlass(cmd, source, target, v);
}

} // namespace Quorvel::AE
