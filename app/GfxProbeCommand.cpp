// quorvel --gfx-probe: opens a headless GL context and prints the renderer, the GL version and the
// limits the renderer relies on, then exits (non-zero when no context can be made).
#include "app/CliCommands.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/GpuCaps.h"

#include <cstdio>

namespace {

int GfxProbe(const std::vector<std::string>& args) {
    bool es = false;
    // --es asks for an ES context; other arguments, the verb itself included, are ignored rather
    // than rejected.
    for (const auto& a : args)
        if (a == "--es") es = true;
    auto ctx = Engine::GfxContext::CreateHeadless(es);
    // Without a context nothing reaches stdout: the reason goes to stderr, and the values below
    // are read only once creation has succeeded.
    if (!ctx) {
        std::fprintf(stderr, "gfx-probe: no OpenGL context could be created\n");
        return 1;
    }
    const Engine::GpuCaps& c = Engine::GpuCaps::Get();
    std::printf("renderer: %s\n", c.renderer.c_str());
    std::printf("vendor: %s\n", c.vendor.c_str());
    std::printf("version: %s\n", c.version.c_str());
    std::printf("glsl: %s\n", c.shadingLanguage.c_str());
    // Reports what GpuCaps holds, not the --es request.
    std::printf("profile: %s\n", c.es ? "es" : "core");
    std::printf("max_texture_size: %d\n", c.maxTextureSize);
    std::printf("max_render_resolution: %d\n", Engine::GpuCaps::MaxRenderResolution());
    std::printf("max_3d_texture_size: %d\n", c.max3DTextureSize);
    std::printf("max_array_layers: %d\n", c.maxArrayLayers);
    std::printf("max_samples: %d\n", c.maxSamples);
    std::printf("max_color_attachments: %d\n", c.maxColorAttachments);
    std::printf("max_texture_units: %d\n", c.maxTextureUnits);
    std::printf("max_image_units: %d\n", c.maxImageUnits);
    std::printf("max_compute_group_count: %d %d %d\n", c.maxComputeGroupCount[0], c.maxComputeGroupCount[1],
                c.maxComputeGroupCount[2]);
    std::printf("max_compute_group_size: %d %d %d\n", c.maxComputeGroupSize[0], c.maxComputeGroupSize[1],
                c.maxComputeGroupSize[2]);
    // In OpenGL this caps the product of a compute shader's three local sizes, on top of the
    // per-axis limits above: 16 x 16 x 4 needs 1024 invocations.
    std::printf("max_compute_invocations: %d\n", c.maxComputeInvocations);
    std::printf("max_storage_blocks: vertex %d, fragment %d, compute %d\n", c.maxVertexStorageBlocks,
                c.maxFragmentStorageBlocks, c.maxComputeStorageBlocks);
    std::printf("render_rgba32f: %s\n",
                Engine::GpuCaps::SupportsRenderFormat(Engine::TextureFormat::RGBA32F) ? "yes" : "no");
    std::printf("render_rgba16f: %s\n",
                Engine::GpuCaps::SupportsRenderFormat(Engine::TextureFormat::RGBA16F) ? "yes" : "no");
    // Asked separately because a float format can be renderable yet lack linear filtering.
    std::printf("filter_rgba32f: %s\n",
                Engine::GpuCaps::SupportsLinearFilter(Engine::TextureFormat::RGBA32F) ? "yes" : "no");
    // A "no" or a low limit still exits 0; only a missing context gives 1.
    return 0;
}

} // namespace

// Defined by its qualified name, so it must match the declaration in CliCommands.h; GfxProbe
// itself stays local to this file.
int App::GfxProbeCommand(const std::vector<std::string>& args) { return GfxProbe(args); }
