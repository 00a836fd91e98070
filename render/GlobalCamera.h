#pragma once
// The 3D camera service: one camera, its colour buffer (RGBA8, 24-bit depth, 4x MSAA or, for a
// draft, one sample) and, with motion blur, its motion-vector (RGBA16F) and depth (R32F) targets;
// the template materials 3D layers copy; the Depth, Motion and Color passes over a list of 3D
// layers. The node tree walks its groups and hands the 3D layers here (each layer as its world
// time and its Draw3D).
#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/Material.h"
#include "engine/render3d/Camera.h"
#include "render/ERenderCommand.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace Quorvel::Renderer {

struct Layer3D {
    float worldTime = 0.0f;
    std::function<void(ERenderMode mode)> draw3D; // records the layer's DrawMesh calls for a pass
};

// The sky behind a 3D scene: a gradient along the view direction, or a panorama around the camera.
struct SceneSky {
    enum Type { Panoramic = 0, Gradient = 1 };
    int type = Panoramic;
    glm::vec4 color1{1.0f, 0.0f, 0.0f, 1.0f}; // looking against `amount`
    glm::vec4 color2{0.0f, 0.0f, 1.0f, 1.0f}; // looking along `amount`
    glm::vec3 amount{0.0f, 0.6f, 0.0f};
    float power = 1.0f;
    // Stored top row first, as pictures and video frames are; none: the sky stays black.
    std::shared_ptr<Engine::Texture> panorama;
    float rotation = 0.0f; // degrees about the vertical
};

// A lens flare over a 3D scene, drawn by the lens-flare effect's pass.
struct SceneFlare {
    glm::vec2 position{0.5f, 0.3f}; // 0..1 of the picture from its bottom left
    glm::vec4 color{1.0f};
    float sunSize = 1.0f;
    float sunShaft = 1.0f;
    float iris = 2.0f;
    float time = 0.0f; // the scene's time: the flare's own animation follows it
};

// What a group's 3D pass reads of its 3D settings.
struct Scene3DSettings {
    bool motionBlur = false;
    float motionBlurAmount = 0.5f;
    int motionBlurSamples = 8;
    bool skybox = false;
    SceneSky sky;
    bool lensFlare = false;
    SceneFlare flare;
    // The direction the scene light travels, in world space.
    glm::vec4 lightDirection{0.4f, -0.6f, 0.7f, 0.0f};
    glm::vec4 lightColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 ambientColor{0.2f, 0.2f, 0.2f, 1.0f};
    // A draft draws the colour pass with one sample instead of four: on a software rasterizer
    // multisampling costs two to three times the fill, which playback cannot afford.
    bool draft = false;
};

class GlobalCamera {
public:
    static Engine::Camera Camera;
    static glm::mat4 CurProjMatrix;
    // Template and shared materials (made on first use): the quad, the reflection/panorama quad,
    // the depth and motion-vector passes, 3D text glyphs, the custom particle material.
    static std::shared_ptr<Engine::Material> QuadMat();
    static std::shared_ptr<Engine::Material> QuadReflectionMat();
    static std::shared_ptr<Engine::Material> DepthMat();
    static std::shared_ptr<Engine::Material> MotionVectorMat();
    static std::shared_ptr<Engine::Material> Text3DMat();
    static std::shared_ptr<Engine::Material> CustomMat();

    // The 3D pass of a group: nothing when there are no layers and no sky; else the lighting
    // globals, then with motion blur the Depth, Motion and Color passes and the motion-blur
    // composite, else the Color pass (the sky first), blended into `groupTarget` (width x height),
    // and the lens flare over it. Brackets its recording with BeginRender/EndRender unless isSub.
    static void RenderLayers(const std::vector<Layer3D>& layers, const Scene3DSettings& settings,
                             const Engine::RenderTargetIdentifier& groupTarget, int width, int height, bool isSub);
    // Draws a scene's lens flare from `source` over it into `target` (both at the render size).
    // The effects register it; without it an enabled flare draws nothing.
    using FlarePassFn = std::function<void(const SceneFlare& flare, const Engine::RenderTargetIdentifier& source,
                                           const Engine::RenderTargetIdentifier& target)>;
    static FlarePassFn FlarePass;

    // Global float "_cur_time" = the layer's world time, then its Draw3D(mode).
    static void DrawNode(const Layer3D& layer, ERenderMode mode);

    // Physical camera from a camera solve: sensor size and focal length (mm), no lens shift, no gate fit.
    static void ApplySfmData2Camera(float sensorWidth, float sensorHeight, float focalLength);
    // The viewport point of a world point for a render size, de-normalised on `viewportSize`;
    // (0, 0) when the projected w is 0.
    static glm::vec2 World2View(const glm::vec3& world, int renderWidth, int renderHeight,
                                const glm::vec2& viewportSize);
    // The model matrix that puts a flat mesh (its content at local z = 0) on the 3D layer plane
    // where and as large as `toClip` (the mesh's model-view-projection in the layer's own 2D view,
    // looking along +z) shows it in a width x height picture, that picture being the plane's quad
    // of diagonal 1: a shape or text drawn in 3D through it looks as in 2D. Local depth is scaled
    // as the width is.
    static glm::mat4 PictureToLayerPlane(const glm::mat4& toClip, int width, int height);

    static const std::shared_ptr<Engine::RenderTexture>& ColorBuffer();
    static const std::shared_ptr<Engine::RenderTexture>& DraftColorBuffer();
    static const std::shared_ptr<Engine::RenderTexture>& MotionBuffer();
    static const std::shared_ptr<Engine::RenderTexture>& DepthBuffer();
    // 3D passes drawn as drafts so far: a picture drawn while it grew holds a draft scene.
    static long long DraftPasses();
    // Destroys the buffers (once at quit).
    static void DestroyBuffers();
};

} // namespace Quorvel::Renderer
