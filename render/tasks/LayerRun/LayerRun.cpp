#include "render/tasks/LayerRun/LayerRun.h"

#include "engine/gpu/Graphics.h"
#include "engine/gpu/Shader.h"
#include "render/tasks/ColourPictures/ColourPictures.h"
#include "render/tasks/LayerBounds/LayerBounds.h"
#include "render/tasks/LayerRun/PictureBands.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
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
    bool parked = false;                         // left undrawn: its layers may be taken into the parent's run
    std::shared_ptr<Engine::RenderTexture> over; // recorded into this target instead (DrawOver)
    std::optional<bool> fetches;                 // decided once, by FetchesNow
};

std::weak_ptr<Run>& OpenRun() {
    static std::weak_ptr<Run> open;
    return open;
}

std::vector<std::shared_ptr<Run>>& ParkedRuns() {
    static std::vector<std::shared_ptr<Run>> parked;
    return parked;
}

size_t SlotsOf(const std::vector<LayerRun::Layer>& layers) {
    size_t n = 0;
    for (const auto& l : layers) n += 1 + SlotsOf(l.members);
    return n;
}

std::string KeyOf(const std::vector<LayerRun::Layer>& layers) {
    std::string key;
    for (const auto& l : layers) {
        if (!l.members.empty()) key += "g(" + KeyOf(l.members) + ") ";
        else key += std::to_string(l.mode) + (l.colour ? "c " : l.inPlace ? "p " : " ");
    }
    return key;
}

// A layer drawn as its picture is where it is not transparent, the parent not read (an opaque
// picture's layer), not composited.
bool DrawnAsItIs(const LayerRun::Layer& l) {
    return l.members.empty() && l.mode == LayerRun::kOpaqueOver && !l.inPlace;
}

// The blocks of `layers` compositing into the variable `d`, numbered from `slot` in the order
// Record fills the arrays: a layer, then a group's members. `reads`: `d` starts as the parent's
// pixel; `clean`: as transparent black; neither: only opaque pictures draw (`drawn` tracks them).
void AddBlocks(const std::vector<LayerRun::Layer>& layers, size_t& slot, const std::string& d, bool reads, bool clean,
               std::string& src) {
    for (size_t i = 0; i < layers.size(); ++i) {
        const std::string n = std::to_string(slot++);
        const auto& l = layers[i];
        const std::string covers = "qvRunCovers(" + n + ")";
        // The layer's picture at the pixel as its target stores it.
        const std::string picture = l.colour ? "qvRunColour(" + n + ", v_uv)"
                                             : "qvStored8(qvRunPlaced(_run_picture" + n + ", " + n + ", v_uv))";
        src += "    {\n";
        if (!l.members.empty()) {
            // The group's layers over its clear, stored as its target would, then put "over".
            const std::string g = "g" + n;
            src += "    vec4 " + g + " = vec4(0.0);\n";
            AddBlocks(l.members, slot, g, false, true, src);
            src += "        vec4 e = qvOver(qvStored8(" + g + "), " + d + ");\n";
            if (i + 1 < layers.size()) src += "        e = qvStored8(e);\n";
            src += "        " + d + " = " + covers + " ? e : " + d + ";\n";
        } else if (DrawnAsItIs(l)) {
            // Drawn where the picture is not transparent before its alpha is stored.
            src += l.colour ? "        bool on = " + covers + " && qvRunInside(" + n + ", v_uv) && _run_alpha[" + n +
                                  "] > 0.0;\n        " + d + " = on ? _run_colour[" + n + "] : " + d + ";\n"
                            : "        vec4 c = qvRunPlaced(_run_picture" + n + ", " + n +
                                  ", v_uv);\n        bool on = " + covers + " && c.a > 0.0;\n        " + d +
                                  " = on ? qvStored8(c) : " + d + ";\n";
            if (!reads && !clean) src += "        drawn = drawn || on;\n";
        } else {
            if (l.inPlace)
                src += "        vec4 e = qvOver(texelFetch(_run_picture" + n + ", ivec2(gl_FragCoord.xy), 0), " + d +
                       ");\n";
            else if (l.mode == LayerRun::kOver) src += "        vec4 e = qvOver(" + picture + ", " + d + ");\n";
            else
                src += "        vec4 e = qvBlendInto(" + std::to_string(l.mode) + ", " + picture + ", " + d +
                       ", _run_opacity[" + n + "], gl_FragCoord.xy);\n";
            if (i + 1 < layers.size()) src += "        e = qvStored8(e);\n";
            src += "        " + d + " = " + covers + " ? e : " + d + ";\n";
        }
        src += "    }\n";
    }
}

void AddSamplers(const std::vector<LayerRun::Layer>& layers, size_t& slot, std::string& src) {
    for (const auto& l : layers) {
        const size_t n = slot++;
        if (!l.members.empty()) AddSamplers(l.members, slot, src);
        else if (!l.colour) src += "uniform sampler2D _run_picture" + std::to_string(n) + ";\n";
    }
}

// The runs' programs by key (the one-draw runs' and the fetching layers' keys never meet), each
// made from its source the first time it is asked for.
std::shared_ptr<Engine::Shader> CachedProgram(const std::string& key, const std::function<std::string()>& source) {
    static std::map<std::string, std::shared_ptr<Engine::Shader>> cache;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto shader = Engine::Shader::FromSource("Quorvel/RenderCommand/layer_run " + key, source());
    cache[key] = shader;
    return shader;
}

// The run's program: one block per layer, each mode a constant as in the mode's own program. A
// block is computed for every pixel and kept where the layer's area covers it: the software
// rasterizer runs both sides of a branch under a mask anyway, and a select is cheaper than the
// masked stores a branch costs.
// `over`: the picture goes over the target by the plain alpha blend, as stored to 8 bits.
std::shared_ptr<Engine::Shader> ShaderFor(const std::vector<LayerRun::Layer>& layers, bool clean, bool over) {
    const std::string key = std::string(over ? "over " : "") + (clean ? "clean " : "") + KeyOf(layers);
    bool reads = false;
    for (const auto& l : layers) reads = reads || (!clean && l.mode != LayerRun::kOpaqueOver);
    return CachedProgram(key, [&] {
        std::string src = std::string("#pass 0\n") + (reads ? "#state own_texel _dst\n" : "") +
                          (over ? "#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha\n" : "") +
                          "#fragment\n#include \"Include/LayerRun.glsl\"\n";
        size_t slot = 0;
        AddSamplers(layers, slot, src);
        src += "void main() {\n";
        // A clean parent is transparent black; over any other, when no layer reads it, a pixel no
        // opaque picture covers keeps it.
        src += reads   ? "    vec4 d = texelFetch(_dst, ivec2(gl_FragCoord.xy), 0);\n"
               : clean ? "    vec4 d = vec4(0.0);\n"
                       : "    vec4 d = vec4(0.0);\n    bool drawn = false;\n";
        slot = 0;
        AddBlocks(layers, slot, "d", reads, clean, src);
        if (!reads && !clean) src += "    if (!drawn) discard;\n";
        src += over ? "    qv_FragColor = qvStored8(d);\n}\n" : "    qv_FragColor = d;\n}\n";
        return src;
    });
}

// One layer's program drawn on its own over the parent, reading the parent's pixel as the draw
// finds it (framebuffer fetch): the target's store rounds between layers. An opaque picture needs
// no read: it replaces the pixels it covers and leaves the others (the cheaper store alone).
std::shared_ptr<Engine::Shader> FetchShaderFor(const LayerRun::Layer& layer) {
    const std::vector<LayerRun::Layer> one{layer};
    const bool reads = !DrawnAsItIs(layer);
    const std::string key = (reads ? "fetch " : "fetch opaque ") + KeyOf(one);
    return CachedProgram(key, [&] {
        std::string src = std::string("#pass 0\n") + (reads ? "#state fetch\n" : "") +
                          "#fragment\n#include \"Include/LayerRun.glsl\"\n";
        size_t slot = 0;
        AddSamplers(one, slot, src);
        src += reads ? "void main() {\n    vec4 d = qv_FragColor;\n"
                     : "void main() {\n    vec4 d = vec4(0.0);\n    bool drawn = false;\n";
        slot = 0;
        AddBlocks(one, slot, "d", reads, false, src);
        if (!reads) src += "    if (!drawn) discard;\n";
        src += "    qv_FragColor = d;\n}\n";
        return src;
    });
}

struct Uniforms {
    std::vector<glm::vec4> trans = std::vector<glm::vec4>(4 * LayerRun::kMaxSlots, glm::vec4(0.0f));
    std::vector<glm::vec4> ratio = std::vector<glm::vec4>(LayerRun::kMaxSlots, glm::vec4(0.0f));
    std::vector<glm::vec4> area = std::vector<glm::vec4>(LayerRun::kMaxSlots, glm::vec4(0.0f));
    std::vector<glm::vec4> colour = std::vector<glm::vec4>(LayerRun::kMaxSlots, glm::vec4(0.0f));
    std::vector<float> alpha = std::vector<float>(LayerRun::kMaxSlots, 0.0f);
    std::vector<float> opacity = std::vector<float>(LayerRun::kMaxSlots, 0.0f);
};

void Fill(const std::vector<LayerRun::Layer>& layers, size_t& slot, const glm::ivec4& whole, Uniforms& u,
          Engine::Material& mat) {
    for (const auto& l : layers) {
        const size_t i = slot++;
        for (int c = 0; c < 4; ++c) u.trans[4 * i + static_cast<size_t>(c)] = l.transMat[c];
        // The placement's ratio as qvRatioOf makes it.
        u.ratio[i] = glm::vec4(l.ratio.x > 0.0f ? l.ratio.x : 1.0f, l.ratio.y > 0.0f ? l.ratio.y : 1.0f, 0.0f, 0.0f);
        u.alpha[i] = l.alpha;
        u.opacity[i] = l.opacity;
        u.area[i] = glm::vec4(l.area ? *l.area : whole);
        if (!l.members.empty()) {
            Fill(l.members, slot, whole, u, mat);
        } else if (l.colour) {
            // A one-colour picture as the pixel reads it: its one-pixel target's colour, its alpha
            // scaled and stored again; the alpha slot says whether the scaled alpha is positive
            // (where an opaque picture draws).
            const float a = ColourPictures::Stored8(l.colour->a) * std::clamp(l.alpha, 0.0f, 1.0f);
            u.colour[i] = glm::vec4(glm::vec3(ColourPictures::Stored8(*l.colour)), ColourPictures::Stored8(a));
            u.alpha[i] = a > 0.0f ? 1.0f : 0.0f;
        } else mat.SetTexture("_run_picture" + std::to_string(i), l.picture);
    }
}

void SetUniforms(Engine::Material& mat, Uniforms& u) {
    mat.SetVectorArray("_run_trans", std::move(u.trans));
    mat.SetVectorArray("_run_ratio", std::move(u.ratio));
    mat.SetVectorArray("_run_area", std::move(u.area));
    mat.SetVectorArray("_run_colour", std::move(u.colour));
    mat.SetFloatArray("_run_alpha", std::move(u.alpha));
    mat.SetFloatArray("_run_opacity", std::move(u.opacity));
}

// The placed pictures of a layer (a group's, of its layers); false when one has no placed
// outline (a picture joining in place, a degenerate placement).
bool PicturesOf(const LayerRun::Layer& l, int width, int height, std::vector<PictureBands::Quad>& out) {
    if (l.inPlace) return false;
    if (!l.members.empty()) {
        for (const auto& m : l.members)
            if (!PicturesOf(m, width, height, out)) return false;
        return true;
    }
    auto quad = LayerBounds::PlacedCorners(l.transMat, l.ratio, width, height);
    if (!quad) return false;
    out.push_back(*quad);
    return true;
}

// The pixels of `a` within `b`; none when they miss.
std::optional<glm::ivec4> Within(const glm::ivec4& a, const glm::ivec4& b) {
    const glm::ivec2 lo = glm::max(glm::ivec2(a), glm::ivec2(b));
    const glm::ivec2 hi = glm::min(glm::ivec2(a.x + a.z, a.y + a.w), glm::ivec2(b.x + b.z, b.y + b.w));
    if (hi.x <= lo.x || hi.y <= lo.y) return std::nullopt;
    return glm::ivec4(lo, hi - lo);
}

// A one-colour picture whose alpha stores as 1, put "over" (or drawn opaque): its draw replaces
// the pixels it covers.
bool Replaces(const LayerRun::Layer& l) {
    if (!l.colour || l.inPlace || !l.members.empty() || (l.mode != LayerRun::kOver && l.mode != LayerRun::kOpaqueOver))
        return false;
    const float a = ColourPictures::Stored8(l.colour->a) * std::clamp(l.alpha, 0.0f, 1.0f);
    return ColourPictures::Stored8(a) >= 1.0f;
}

// Where a layer's draw leaves the same pixel whatever the parent held there, within `within`: a
// one-colour opaque picture replaces the pixels it covers; a group's picture is opaque, and so
// put "over" as it is, where such a layer of it is followed by layers that keep it opaque. Every
// composite keeps an opaque pixel's alpha a + 1 (1 - a), which its store rounds to 1, but an
// opaque picture that is not one colour: it is drawn as it is, with its own alpha.
void CoversOf(const LayerRun::Layer& l, const glm::ivec4& within, int width, int height,
              std::vector<PictureBands::Cover>& out) {
    const auto area = Within(l.area ? *l.area : glm::ivec4(0, 0, width, height), within);
    if (!area) return;
    if (!l.members.empty()) {
        for (size_t i = l.members.size(); i-- > 0;) {
            const auto& m = l.members[i];
            CoversOf(m, *area, width, height, out);
            if (DrawnAsItIs(m) && !Replaces(m)) break;
        }
        return;
    }
    if (!Replaces(l)) return;
    if (auto outline = LayerBounds::PlacedCorners(l.transMat, l.ratio, width, height)) out.push_back({*outline, *area});
}

// The areas a layer's own draw needs, less the pixels later draws replace (`later`). Over a
// parent whose transparent pixels are all transparent black (a run begun on a clean parent,
// composited since), a pixel a layer's pictures leave transparent composites back to what the
// parent stores: only the covered bands are drawn. Elsewhere the layer's whole area, as its own
// pass draws it.
std::vector<glm::ivec4> AreasOf(const LayerRun::Layer& l, const Engine::RenderTexture& parent, bool clean,
                                const std::vector<PictureBands::Cover>& later) {
    const glm::ivec4 area = l.area ? *l.area : glm::ivec4(0, 0, parent.Width(), parent.Height());
    std::vector<PictureBands::Quad> pictures;
    if (!clean || !PicturesOf(l, parent.Width(), parent.Height(), pictures))
        return PictureBands::Uncovered({area}, later);
    return PictureBands::Uncovered(PictureBands::Bands(pictures, area, LayerRun::kBands), later);
}

// One layer's own draw over `areas` of the run's parent, reading it by fetch.
void DrawFetching(Engine::CommandBuffer& cmd, Run& run, const LayerRun::Layer& l, std::vector<glm::ivec4> areas) {
    auto shader = FetchShaderFor(l);
    if (!shader || areas.empty()) return;
    Engine::Material mat(shader);
    Uniforms u;
    size_t slot = 0;
    Fill({l}, slot, glm::ivec4(0, 0, run.parent->Width(), run.parent->Height()), u, mat);
    SetUniforms(mat, u);
    if (areas.size() == 1) cmd.Blit(Engine::RenderTargetIdentifier(), run.parent, &mat, -1, 0, 0, areas[0]);
    else cmd.BlitAreas(Engine::RenderTargetIdentifier(), run.parent, &mat, -1, std::move(areas));
}

// Each layer its own draw over what it covers and no later one replaces, reading the parent as
// the draws before it left it. Where a group's layer replaces the pixel of the group's picture,
// the group is drawn from that layer on: the layers before it change nothing there.
void RecordFetching(Engine::CommandBuffer& cmd, Run& run) {
    const int width = run.parent->Width(), height = run.parent->Height();
    const glm::ivec4 whole(0, 0, width, height);
    std::vector<std::vector<PictureBands::Cover>> later(run.layers.size());
    for (size_t i = run.layers.size(); i-- > 1;) {
        later[i - 1] = later[i];
        CoversOf(run.layers[i], whole, width, height, later[i - 1]);
    }
    for (size_t i = 0; i < run.layers.size(); ++i) {
        const auto& l = run.layers[i];
        auto areas = AreasOf(l, *run.parent, run.clean, later[i]);
        const glm::ivec4 groupArea = l.area ? *l.area : whole;
        for (size_t j = l.members.size(); j-- > 1 && !areas.empty();) {
            if (!Replaces(l.members[j])) continue;
            std::vector<PictureBands::Cover> cover;
            CoversOf(l.members[j], groupArea, width, height, cover);
            std::vector<glm::ivec4> held, left;
            PictureBands::Split(areas, cover, held, left);
            areas = std::move(left);
            if (held.empty()) continue;
            LayerRun::Layer from = l;
            from.members.erase(from.members.begin(), from.members.begin() + static_cast<std::ptrdiff_t>(j));
            DrawFetching(cmd, run, from, std::move(held));
        }
        DrawFetching(cmd, run, l, std::move(areas));
    }
}

// What a run's draw is made of as far as it can be told when it is recorded: each layer's way,
// colour, placement and picture (a target by the key of its pixels, else by its writes so far).
void Sign(const std::vector<LayerRun::Layer>& layers, std::uint64_t& h) {
    const auto put = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    for (const auto& l : layers) {
        put(&l.mode, sizeof l.mode);
        put(&l.alpha, sizeof l.alpha);
        put(&l.opacity, sizeof l.opacity);
        put(&l.transMat, sizeof l.transMat);
        put(&l.ratio, sizeof l.ratio);
        const glm::ivec4 area = l.area.value_or(glm::ivec4(-1));
        put(&area, sizeof area);
        const bool flags[] = {l.colour.has_value(), l.inPlace, !l.members.empty()};
        put(flags, sizeof flags);
        if (l.colour) put(&*l.colour, sizeof *l.colour);
        const Engine::Texture* picture = l.picture.get();
        put(&picture, sizeof picture);
        if (const auto* target = dynamic_cast<const Engine::RenderTexture*>(picture)) {
            const auto key = target->Content();
            const std::uint64_t stamp[] = {key ? key->a : 0, key ? key->b : target->Writes()};
            put(stamp, sizeof stamp);
        }
        Sign(l.members, h);
        put("|", 1);
    }
}

// Whether the run draws its layers one by one through fetch. Only while its parent's picture
// changes: a run made of what the last run into that parent was made of draws as one keyed draw,
// which a frame that repeats its parent's picture keeps instead of drawing again.
bool FetchesNow(Run& run) {
    if (run.fetches) return *run.fetches;
    run.fetches = false;
    if (!run.parent || !LayerRun::Fetches(*run.parent)) return false;
    std::uint64_t h = 1469598103934665603ull ^ (run.clean ? 1u : 0u);
    Sign(run.layers, h);
    static std::unordered_map<const Engine::RenderTexture*, std::uint64_t> last;
    if (last.size() > 4096) last.clear(); // targets come and go; a forgotten one only draws once more
    auto [it, fresh] = last.try_emplace(run.parent.get(), h);
    const bool changed = fresh || it->second != h;
    it->second = h;
    run.fetches = changed;
    return changed;
}

// Into `over` (when given) in place of the parent, put over it.
void Record(Engine::CommandBuffer& cmd, Run& run, const std::shared_ptr<Engine::RenderTexture>& over = nullptr) {
    run.recorded = true;
    if (!over && FetchesNow(run)) return RecordFetching(cmd, run);
    auto shader = ShaderFor(run.layers, run.clean, over != nullptr);
    if (!shader || !run.parent) return;
    Engine::Material mat(shader);
    Uniforms u;
    const glm::ivec4 whole(0, 0, run.parent->Width(), run.parent->Height());
    size_t slot = 0;
    Fill(run.layers, slot, whole, u, mat);
    LayerBounds::Area all = LayerBounds::Empty();
    for (const auto& l : run.layers) all = LayerBounds::Union(all, l.area);
    SetUniforms(mat, u);
    if (!over) mat.SetTexture("_dst", run.parent);
    cmd.Blit(Engine::RenderTargetIdentifier(), over ? over : run.parent, &mat, -1, 0, 0, all);
}

std::shared_ptr<Run> TakeParked(const Engine::Texture* group) {
    auto& parked = ParkedRuns();
    for (auto it = parked.begin(); it != parked.end(); ++it) {
        if ((*it)->parent.get() != group) continue;
        auto run = *it;
        parked.erase(it);
        run->parked = false;
        return run;
    }
    return nullptr;
}

void AddPictures(Engine::CommandBuffer& cmd, const std::vector<LayerRun::Layer>& layers) {
    for (const auto& l : layers) {
        if (!l.members.empty()) AddPictures(cmd, l.members);
        else if (!l.colour) cmd.HeldSamples(l.picture);
    }
}
} // namespace

void LayerRun::Join(Engine::CommandBuffer& cmd, const std::shared_ptr<Engine::RenderTexture>& parent, Layer layer,
                    bool parentClean) {
    auto parked = layer.inPlace && layer.members.empty() ? TakeParked(layer.picture.get()) : nullptr;
    auto run = OpenRun().lock();
    const bool joins = run && !run->recorded && run->cmd == &cmd && run->parent == parent && cmd.Holds(parent.get()) &&
                       run->layers.size() < static_cast<size_t>(kMaxLayers);
    if (parked) {
        // The group's layers in place of its picture when they fit the run, else its picture drawn.
        const size_t slots = 1 + SlotsOf(parked->layers);
        if (slots <= static_cast<size_t>(kMaxSlots) - (joins ? SlotsOf(run->layers) : 0)) {
            layer.members = std::move(parked->layers);
            parked->recorded = true; // taken: its hold, if still on the buffer, records nothing
            layer.inPlace = false;
            layer.picture.reset();
        } else {
            Record(cmd, *parked);
        }
    }
    if (!joins || SlotsOf(run->layers) + 1 + SlotsOf(layer.members) > static_cast<size_t>(kMaxSlots)) {
        run = std::make_shared<Run>();
        run->parent = parent;
        run->cmd = &cmd;
        run->clean = parentClean;
        OpenRun() = run;
        Engine::CommandBuffer* buffer = &cmd;
        cmd.Hold(parent, [run, buffer] {
            if (!run->parked && !run->recorded) Record(*buffer, *run, run->over);
        });
    }
    AddPictures(cmd, {layer});
    run->layers.push_back(std::move(layer));
    cmd.HeldRunsHere();
}

bool LayerRun::Park(Engine::CommandBuffer& cmd, const std::shared_ptr<Engine::RenderTexture>& group) {
    auto run = OpenRun().lock();
    if (!run || run->recorded || !run->clean || run->cmd != &cmd || run->parent != group || !cmd.Holds(group.get()))
        return false;
    run->parked = true;
    OpenRun().reset();
    ParkedRuns().push_back(std::move(run));
    return true;
}

namespace {
// The open run into `parent` when it is the whole picture of a clean parent, still held on `cmd`.
std::shared_ptr<Run> WholePicture(Engine::CommandBuffer& cmd, const std::shared_ptr<Engine::RenderTexture>& parent) {
    auto run = OpenRun().lock();
    if (!run || run->recorded || !run->clean || run->cmd != &cmd || run->parent != parent || !cmd.Holds(parent.get()))
        return nullptr;
    return run;
}
} // namespace

bool LayerRun::Carry(Engine::CommandBuffer& cmd, const std::shared_ptr<Engine::RenderTexture>& parent) {
    if (!WholePicture(cmd, parent)) return false;
    cmd.CarryHeld();
    return true;
}

bool LayerRun::DrawOver(Engine::CommandBuffer& cmd, const std::shared_ptr<Engine::RenderTexture>& parent,
                        const std::shared_ptr<Engine::RenderTexture>& output) {
    auto run = WholePicture(cmd, parent);
    // Layers that read the parent by fetch composite into the parent itself, so it is drawn.
    if (run && FetchesNow(*run)) return false;
    if (!run || !output || output->Width() != parent->Width() || output->Height() != parent->Height()) return false;
    OpenRun().reset();
    run->over = output;
    cmd.RecordHeld();
    return true;
}

int LayerRun::FetchFromPixels = 1280 * 720;

bool LayerRun::Fetches(const Engine::RenderTexture& parent) {
    return static_cast<long long>(parent.Width()) * parent.Height() >= FetchFromPixels &&
           Engine::Graphics::HasTargetFetch();
}

void LayerRun::DrawParked(Engine::CommandBuffer& cmd, const Engine::RenderTexture* group) {
    if (auto run = TakeParked(group)) Record(cmd, *run);
}

} // namespace Quorvel::Renderer
