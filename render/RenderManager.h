#pragma once
// The one shared command buffer every pass records on, render-target creation, the material cache
// and named temporary targets. Main thread only.
#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/Material.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"

#include <functional>
#include <memory>
#include <string>

namespace Quorvel::Renderer {

class RenderManager {
public:
    // None until Start (app creation) and again after Stop (quit).
    static std::shared_ptr<Engine::CommandBuffer> SharedCommandBuffer;

    static void Start();
    static void Stop();

    // Clears the shared buffer: anything recorded and not run is dropped.
    static void BeginRender();
    // Runs the recorded commands synchronously, then clears the buffer.
    static void EndRender();
    // Runs what is recorded so far and clears it, keeping the bracket open (for read-backs that
    // must see the work recorded before them).
    static void Flush();
    static bool IsRecording() { return recording_; }
    // How many times BeginRender came while a bracket was already open (brackets never nest).
    static int NestedBeginCount() { return nestedBegins_; }

    // A new target without mipmaps, owned by the caller: 8-bit RGBA, or 32-bit float RGBA when hdr;
    // 24-bit depth and 4x multisampling when useDepth. aa is not read. Null when it cannot be made.
    // Its GPU memory is taken at its first use.
    static std::shared_ptr<Engine::RenderTexture> CreateRT(int width, int height, bool useDepth = false,
                                                           bool hdr = false, int aa = 0);
    // Drops the caller's target (set to none); commands already recorded keep it until they ran.
    static void DestroyRT(std::shared_ptr<Engine::RenderTexture>& rt);

    // The material of the shader folder + name, made on first use and cached by the full name.
    static std::shared_ptr<Engine::Material> GetMat(const std::string& name,
                                                    const std::string& folder = "Quorvel/RenderCommand/");

    // Records the allocation of a named temporary target: 8-bit RGBA, 16-bit depth, the filter given,
    // multisampled with aa samples when aa > 1; a negative width or height means the render size.
    static void GetTempRT(const std::string& name, int width, int height,
                          Engine::FilterMode filter = Engine::FilterMode::Bilinear, int aa = 1);
    static void ReleaseTempRT(const std::string& name);

    // The layers' render size (the project configuration supplies it; 1280 x 720 until it does).
    static void SetRenderSizeSource(std::function<void(int& width, int& height)> source);
    static void GetRenderSize(int& width, int& height);

private:
    static bool recording_;
    static int nestedBegins_;
};

} // namespace Quorvel::Renderer
