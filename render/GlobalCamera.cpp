#include "render/GlobalCamera.h"

#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include "engine/mesh/Mesh.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::Renderer {

using namespace Engine;

Engine::Camera GlobalCamera::Camera;
glm::mat4 GlobalCamera::CurProjMatrix{1.0f};

namespace {
struct Buffers {
    std::shared_ptr<RenderTexture> color, draftColor, motion, depth;
    long long draftPasses = 0;
};
Buffers& B() {
    static Buffers b;
    return b;
}

std::shared_ptr<Material> Template(const char* name) {
    auto m = RenderManager::GetMat(name, "Quorvel/3D/");
    if (!m->HasProperty("_Color")) m->SetColor("_Color", glm::vec4(1.0f)); // untinted until a layer says otherwise
    return m;
}

// Makes (or remakes at a new size) one of the camera's targets.
void Ensure(std::shared_ptr<RenderTexture>& rt, int w, int h, TextureFormat format, int samples, const char* name) {
    if (rt && rt->Width() == w && rt->Height() == h) return;
    RenderTextureDesc d;
    d.width = w;
    d.height = h;
    d.format = format;
    d.depthBits = 24;
    d.msaaSamples = samples;
    rt = RenderTexture::Create(d);
    if (rt) rt->SetName(name);
}

// The sky over the whole colour buffer, seen through the camera set on `cmd`; a panorama without
// a picture leaves the cleared black.
void DrawSky(CommandBuffer& cmd, const SceneSky& sky) {
    const bool gradient = sky.type == SceneSky::Gradient;
    if (!gradient && !sky.panorama) return;
    auto mat = Template("sky");
    if (gradient) {
        mat->SetColor("_color1", sky.color1);
        mat->SetColor("_color2", sky.color2);
        mat->SetVector("_amount", glm::vec4(sky.amount, 0.0f));
        mat->SetFloat("_power", sky.power);
    } else {
        mat->SetTexture("_panoramic_texture", sky.panorama);
        mat->SetFloat("_rotation", sky.rotation);
    }
    cmd.DrawMesh(Mesh::Quad(), glm::mat4(1.0f), *mat, 0, gradient ? 0 : 1);
}

void Pass(CommandBuffer& cmd, const std::shared_ptr<RenderTexture>& target, const glm::vec4& clear,
          const std::vector<Layer3D>& layers, ERenderMode mode, const SceneSky* sky = nullptr) {
    cmd.SetRenderTarget(target);
    cmd.ClearRenderTarget(true, true, clear);
    cmd.SetViewProjectionMatrices(GlobalCamera::Camera.WorldToCameraMatrix(), GlobalCamera::CurProjMatrix);
    if (sky) DrawSky(cmd, *sky);
    for (const auto& layer : layers) GlobalCamera::DrawNode(layer, mode);
}

// The flare over the group's picture, read from a copy of it.
void DrawFlare(CommandBuffer& cmd, const SceneFlare& flare, const RenderTargetIdentifier& groupTarget, int width,
               int height) {
    if (!GlobalCamera::FlarePass) return;
    RenderManager::GetTempRT("temp_scene_flare", width, height);
    cmd.Blit(groupTarget, "temp_scene_flare");
    GlobalCamera::FlarePass(flare, "temp_scene_flare", groupTarget);
    RenderManager::ReleaseTempRT("temp_scene_flare");
}
} // namespace

GlobalCamera::FlarePassFn GlobalCamera::FlarePass;

std::shared_ptr<Material> GlobalCamera::QuadMat() { return Template("quad"); }
std::shared_ptr<Material> GlobalCamera::QuadReflectionMat() { return Template("quad_reflection"); }
std::shared_ptr<Material> GlobalCamera::DepthMat() { return Template("depth"); }
std::shared_ptr<Material> GlobalCamera::MotionVectorMat() { return Template("motion_vector"); }
std::shared_ptr<Material> GlobalCamera::Text3DMat() { return Template("text3d"); }
std::shared_ptr<Material> GlobalCamera::CustomMat() { return Template("custom_particle"); }

void GlobalCamera::DrawNode(const Layer3D& layer, ERenderMode mode) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd) return;
    cmd->SetGlobalFloat("_cur_time", layer.worldTime);
    if (layer.draw3D) layer.draw3D(mode);
}

void GlobalCamera::RenderLayers(const std::vector<Layer3D>& layers, const Scene3DSettings& settings,
                                const RenderTargetIdentifier& groupTarget, int width, int height, bool isSub) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd || width <= 0 || height <= 0) return;
    if (layers.empty() && !settings.skybox) return;
    if (!isSub) RenderManager::BeginRender();
    auto& b = B();
    Camera.aspect = static_cast<float>(width) / static_cast<float>(height);
    CurProjMatrix = Camera.ProjectionMatrix();
    // Its own name: a material's "_light_direction" row counts in turns, not as a direction.
    cmd->SetGlobalVector("_scene_light_direction", settings.lightDirection);
    cmd->SetGlobalColor("_light_color", settings.lightColor);
    cmd->SetGlobalColor("_ambient_color", settings.ambientColor);
    // Both colour buffers are kept: playback starts and stops without remaking either.
    std::shared_ptr<RenderTexture>& color = settings.draft ? b.draftColor : b.color;
    Ensure(color, width, height, TextureFormat::RGBA8, settings.draft ? 1 : 4, "3d_color");
    if (settings.draft) ++b.draftPasses;
    // An enabled sky starts from opaque black; without one the scene keeps the picture behind it.
    const glm::vec4 clear = settings.skybox ? glm::vec4(0.0f, 0.0f, 0.0f, 1.0f) : glm::vec4(0.0f);
    const SceneSky* sky = settings.skybox ? &settings.sky : nullptr;
    if (settings.motionBlur) {
        Ensure(b.depth, width, height, TextureFormat::R32F, 1, "3d_depth");
        Ensure(b.motion, width, height, TextureFormat::RGBA16F, 1, "3d_motion");
        Pass(*cmd, b.depth, glm::vec4(Camera.farClip), layers, ERenderMode::Depth);
        Pass(*cmd, b.motion, glm::vec4(0.0f), layers, ERenderMode::Motion);
        Pass(*cmd, color, clear, layers, ERenderMode::Color, sky);
        cmd->SetGlobalTexture("_MotionTex", b.motion);
        cmd->SetGlobalTexture("_DepthTex", b.depth);
        cmd->SetGlobalFloat("_amount", settings.motionBlurAmount);
        cmd->SetGlobalInt("_samples", settings.motionBlurSamples);
        RenderManager::GetTempRT("temp_motion_blur", width, height);
        cmd->Blit(color, "temp_motion_blur", Template("motion_blur"), 0);
        RenderCommand::Blend("temp_motion_blur", groupTarget);
        RenderManager::ReleaseTempRT("temp_motion_blur");
    } else {
        Pass(*cmd, color, clear, layers, ERenderMode::Color, sky);
        RenderCommand::Blend(color, groupTarget);
    }
    if (settings.lensFlare) DrawFlare(*cmd, settings.flare, groupTarget, width, height);
    if (!isSub) RenderManager::EndRender();
}

void GlobalCamera::ApplySfmData2Camera(float sensorWidth, float sensorHeight, float focalLength) {
    Camera.usePhysicalProperties = true;
    Camera.sensorSize = {sensorWidth, sensorHeight};
    Camera.focalLength = focalLength;
    Camera.lensShift = glm::vec2(0.0f);
    Camera.gateFit = GateFit::None;
}

glm::vec2 GlobalCamera::World2View(const glm::vec3& world, int renderWidth, int renderHeight,
                                   const glm::vec2& viewportSize) {
    Engine::Camera cam = Camera;
    if (renderWidth > 0 && renderHeight > 0) cam.aspect = static_cast<float>(renderWidth) / renderHeight;
    const glm::vec4 clip = cam.ProjectionMatrix() * cam.WorldToCameraMatrix() * glm::vec4(world, 1.0f);
    if (clip.w == 0.0f) return glm::vec2(0.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return (ndc * 0.5f + 0.5f) * viewportSize;
}

glm::mat4 GlobalCamera::PictureToLayerPlane(const glm::mat4& toClip, int width, int height) {
    const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
    const float n = std::sqrt(w * w + h * h);
    // Every point of the mesh's plane lies at the same depth before the camera, so dividing by
    // its origin's w makes the view's perspective, if any, an affine map of that plane.
    const float w0 = (toClip * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)).w;
    glm::mat4 m = toClip / (w0 != 0.0f ? w0 : 1.0f);
    m = glm::scale(glm::mat4(1.0f), glm::vec3(0.5f * w / n, 0.5f * h / n, 1.0f)) * m;
    const float depth = glm::length(glm::vec2(m[0][0], m[0][1]));
    for (int c = 0; c < 4; ++c) m[c][2] = m[c][3] = 0.0f;
    m[2][2] = depth;
    m[3][3] = 1.0f;
    return m;
}

const std::shared_ptr<RenderTexture>& GlobalCamera::ColorBuffer() { return B().color; }
const std::shared_ptr<RenderTexture>& GlobalCamera::DraftColorBuffer() { return B().draftColor; }
const std::shared_ptr<RenderTexture>& GlobalCamera::MotionBuffer() { return B().motion; }
const std::shared_ptr<RenderTexture>& GlobalCamera::DepthBuffer() { return B().depth; }
long long GlobalCamera::DraftPasses() { return B().draftPasses; }

void GlobalCamera::DestroyBuffers() {
    auto& b = B();
    RenderManager::DestroyRT(b.color);
    RenderManager::DestroyRT(b.draftColor);
    RenderManager::DestroyRT(b.motion);
    RenderManager::DestroyRT(b.depth);
}

} // namespace Quorvel::Renderer
