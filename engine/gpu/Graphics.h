#pragma once
// Immediate GPU work on the current context: target, viewport, matrices, blits, copies and mesh
// draws. Command buffers execute through these same calls.
//
// Blits and draws sample textures; when a sampled texture is the colour target being drawn into,
// the draw samples a copy instead (GL leaves such feedback undefined, even across array slices).
#include "engine/gpu/Material.h"
#include "engine/gpu/RenderTexture.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace Engine {

class Mesh;

class Graphics {
public:
    // Null draws into the window's back buffer.
    static void SetRenderTarget(std::shared_ptr<RenderTexture> target, int slice = 0);
    static const std::shared_ptr<RenderTexture>& CurrentTarget();
    static int CurrentSlice();
    static void SetViewport(int x, int y, int w, int h);
    static void ClearRenderTarget(bool clearDepth, bool clearColor, const glm::vec4& color, float depth = 1.0f);
    static void SetViewProjectionMatrices(const glm::mat4& view, const glm::mat4& proj);
    static const glm::mat4& ViewMatrix();
    static const glm::mat4& ProjectionMatrix();

    // Draws `source` (as _MainTex, or the slice srcSlice of an array/volume) over the whole of `dest`
    // (slice dstSlice) with the material's pass (-1: every pass in order); without a material, copies.
    // The destination becomes the current target. With `area` (x, y from the bottom left, width,
    // height in pixels) only that part of the destination is drawn (the picture is still placed over
    // the whole target), and a feedback copy covers only that part.
    static void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest,
                     const Material* material = nullptr, int pass = -1, int srcSlice = 0, int dstSlice = 0,
                     const std::optional<glm::ivec4>& area = std::nullopt);
    // A blit as above over the disjoint `areas` of `dest` alone (none draws nothing), in one draw
    // per kAreasPerDraw areas where the GPU gives each area its own scissor: every pixel drawn is
    // computed as the blit with that area computes it.
    static constexpr int kAreasPerDraw = 16;
    static void BlitAreas(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest,
                          const Material* material, int pass, const std::vector<glm::ivec4>& areas);
    // Copies texels (same size); falls back to a blit when formats or sampling differ.
    static void CopyTexture(const std::shared_ptr<Texture>& src, int srcSlice, const std::shared_ptr<Texture>& dst,
                            int dstSlice);
    // Draws a sub-mesh into the current target with the view and projection set.
    static void DrawMesh(Mesh& mesh, const glm::mat4& matrix, const Material& material, int submesh = 0, int pass = -1);
    // Hands the draws issued so far to the GPU without waiting for them.
    static void Flush();

    // Whether passes may read the pixel of the target they draw into as their output holds it on
    // entry (the "fetch" pass state: framebuffer fetch, coherent in draw order, no barrier).
    static bool HasTargetFetch();
    // False keeps HasTargetFetch() false (tests take the paths of a GPU without it).
    static void AllowTargetFetch(bool allowed);
    // How many feedback copies draws have made (for tests and the probe).
    static int FeedbackCopies();
    // How many draws (one per pass of a blit or mesh draw) ran since the program started.
    static long long DrawCount();
    // How many texture barriers own-texel reads have issued since the program started (a
    // software rasterizer finishes its whole scene at each one).
    static long long TextureBarriers();
    // How many blits were left out because their target still held what they draw: while a command
    // buffer executes a whole colour clear waits until the target is used (HeldClears), and a blit
    // over it whose program, uniforms, state and inputs (named by what their pixels are made of)
    // give the pixels the target holds drops both.
    static long long KeptDraws();
    // Drops cached GL helpers (a new context comes).
    static void ResetState();
};

} // namespace Engine
