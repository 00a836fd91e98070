#include "render/tasks/LayerRun/LayerRun.h"

#include "engine/gpu/Shader.h"
#include "render/tasks/ColourPictures/ColourPictures.h"
#include "render/tasks/LayerBounds/LayerBounds.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace Quorvel::Renderer {

namespace {
struct Run {
    std::shared_ptr<Engine::RenderTexture> parent;
    std::vector<LayerRun::Layer> layers;
    Engine::CommandBuffer* cmd = nullptr;
    bool clean = false; // the parent held its clear alone when the run began
    bool recorded = false;
};

std::weak_ptr<Run>& OpenRun() {
    static std::weak_ptr<Run> open;
    return open;
}

// The run's program: one block per layer, each mode a constant as in the mode's own program. A
// block is computed for every pixel and kept where the layer's area covers it: the software
// rasterizer runs both sides of a branch under a mask anyway, and a select is cheaper than the
// masked stores a branch costs.
std::shared_ptr<Engine::Shader> ShaderFor(const std::vector<LayerRun::Layer>& layers, bool clean) {
    std::string key = clean ? "clean " : "";
    bool reads = false;
    for (const auto& l : layers) {
        key += std::to_string(l.mode) + (l.colour ? "c " : l.inPlace ? "p " : " ");
        reads = reads || (!clean && l.mode != LayerRun::kOpaqueOver);
    }
    static std::map<std::string, std::shared_ptr<Engine::Shader>> cache;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::string src = std::string("#pass 0\n") + (reads ? "#state own_texel _dst\n" : "") +
                      "#fragment\n#include \"Include/LayerRun.glsl\"\n";
    for (size_t i = 0; i < layers.size(); ++i)
        if (!layers[i].colour) src += "uniform sampler2D _run_picture" + std::to_string(i) + ";\n";
    src += "void main() {\n";
    // A clean parent is transparent black; over any other, when no layer reads it, a pixel no
    // opaque picture covers keeps it.
    src += reads   ? "    vec4 d = texelFetch(_dst, ivec2(gl_FragCoord.xy), 0);\n"
           : clean ? "    vec4 d = vec4(0.0);\n"
                   : "    vec4 d = vec4(0.0);\n    bool drawn = false;\n";
    for (size_t i = 0; i < layers.size(); ++i) {
        const std::string n = std::to_string(i);
        const auto& l = layers[i];
        const std::string covers = "qvRunCovers(" + n + ")";
        // The layer's picture at the pixel as its target stores it.
        const std::string picture = l.colour ? "qvRunColour(" + n + ", v_uv)"
                                             : "qvStored8(qvRunPlaced(_run_picture" + n + ", " + n + ", v_uv))";
        src += "    {\n";
        if (l.mode == LayerRun::kOpaqueOver && !l.inPlace) {
            // Drawn where the picture is not transparent before its alpha is stored.
            src += l.colour ? "        bool on = " + covers + " && qvRunInside(" + n + ", v_uv) && _run_alpha[" + n +
                                  "] > 0.0;\n        d = on ? _run_colour[" + n + "] : d;\n"
                            : "        vec4 c = qvRunPlaced(_run_picture" + n + ", " + n +
                                  ", v_uv);\n        bool on = " + covers +
                                  " && c.a > 0.0;\n        d = on ? qvStored8(c) : d;\n";
            if (!reads && !clean) src += "        drawn = drawn || on;\n";
        } else {
            if (l.inPlace)
                src += "        vec4 e = qvOver(texelFetch(_run_picture" + n + ", ivec2(gl_FragCoord.xy), 0), d);\n";
            else if (l.mode == LayerRun::kOver) src += "        vec4 e = qvOver(" + picture + ", d);\n";
            else
                src += "        vec4 e = qvBlendInto(" + std::to_string(l.mode) + ", " + picture +
                       ", d, _run_opacity[" + n + "], gl_FragCoord.xy);\n";
            if (i + 1 < layers.size()) src += "        e = qvStored8(e);\n";
            src += "        d = " + covers + " ? e : d;\n";
        }
        src += "    }\n";
    }
    if (!reads && !clean) src += "    if (!drawn) discard;\n";
    src += "    qv_FragColor = d;\n}\n";
    auto shader = Engine::Shader::FromSource("Quorvel/RenderCommand/layer_run " + key, src);
    cache[key] = shader;
    return shader;
}

void Record(Engine::CommandBuffer& cmd, Run& run) {
    run.recorded = true;
    auto shader = ShaderFor(run.layers, run.clean);
    if (!shader || !run.parent) return;
    Engine::Material mat(shader);
    std::vector<glm::vec4> trans(4 * LayerRun::kMaxLayers, glm::vec4(0.0f)), ratio(LayerRun::kMaxLayers),
        area(LayerRun::kMaxLayers), colour(LayerRun::kMaxLayers, glm::vec4(0.0f));
    std::vector<float> alpha(LayerRun::kMaxLayers, 0.0f), opacity(LayerRun::kMaxLayers, 0.0f);
    LayerBounds::Area all = LayerBounds::Empty();
    const glm::ivec4 whole(0, 0, run.parent->Width(), run.parent->Height());
    for (size_t i = 0; i < run.layers.size(); ++i) {
        const auto& l = run.layers[i];
        for (int c = 0; c < 4; ++c) trans[4 * i + static_cast<size_t>(c)] = l.transMat[c];
        // The placement's ratio as qvRatioOf makes it.
        ratio[i] = glm::vec4(l.ratio.x > 0.0f ? l.ratio.x : 1.0f, l.ratio.y > 0.0f ? l.ratio.y : 1.0f, 0.0f, 0.0f);
        alpha[i] = l.alpha;
        opacity[i] = l.opacity;
        area[i] = glm::vec4(l.area ? *l.area : whole);
        all = LayerBounds::Union(all, l.area);
        if (l.colour) {
            // A one-colour picture as the pixel reads it: its one-pixel target's colour, its alpha
            // scaled and stored again; the alpha slot says whether the scaled alpha is positive
            // (where an opaque picture draws).
            const float a = ColourPictures::Stored8(l.colour->a) * std::clamp(l.alpha, 0.0f, 1.0f);
            colour[i] = glm::vec4(glm::vec3(ColourPictures::Stored8(*l.colour)), ColourPictures::Stored8(a));
            alpha[i] = a > 0.0f ? 1.0f : 0.0f;
        } else mat.SetTexture("_run_picture" + std::to_string(i), l.picture);
    }
    mat.SetVectorArray("_run_trans", std::move(trans));
    mat.SetVectorArray("_run_ratio", std::move(ratio));
    mat.SetVectorArray("_run_area", std::move(area));
    mat.SetVectorArray("_run_colour", std::move(colour));
    mat.SetFloatArray("_run_alpha", std::move(alpha));
    mat.SetFloatArray("_run_opacity", std::move(opacity));
    mat.SetTexture("_dst", run.parent);
    cmd.Blit(Engine::RenderTargetIdentifier(), run.parent, &mat, -1, 0, 0, all);
}
} // namespace

void LayerRun::Join(Engine::CommandBuffer& cmd, const std::shared_ptr<Engine::RenderTexture>& parent, Layer layer,
                    bool parentClean) {
    auto run = OpenRun().lock();
    if (!run || run->recorded || run->cmd != &cmd || run->parent != parent || !cmd.Holds(parent.get()) ||
        run->layers.size() >= static_cast<size_t>(kMaxLayers)) {
        run = std::make_shared<Run>();
        run->parent = parent;
        run->cmd = &cmd;
        run->clean = parentClean;
        OpenRun() = run;
        Engine::CommandBuffer* buffer = &cmd;
        cmd.Hold(parent, [run, buffer] { Record(*buffer, *run); });
    }
    if (!layer.colour) cmd.HeldSamples(layer.picture);
    run->layers.push_back(std::move(layer));
    cmd.HeldRunsHere();
}

} // namespace Quorvel::Renderer
