#include "engine/ui/UiRenderer.h"

#include "engine/app/Redraw.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Graphics.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace Engine::UI {
namespace {

constexpr float kNoClip = 1e9f;

struct Batch {
    std::shared_ptr<Texture> colorTex, fontTex;
    std::shared_ptr<Material> material; // a graphic's own material
    std::vector<glm::vec3> pos, mode;
    std::vector<glm::vec2> uv;
    std::vector<glm::vec4> color, clip;
    std::vector<std::uint32_t> indices;
    // What its quads need of the shader: the rest is left out of the program (the UI shader's
    // keywords).
    bool text = false, textured = false, clipped = false;
    bool Empty() const { return pos.empty(); }
};

struct State {
    std::shared_ptr<Material> material;
    std::vector<std::shared_ptr<Mesh>> meshes;
    size_t meshUsed = 0;
    UiDrawStats stats;
    unsigned generation = 0;
};
State& st() {
    static State s;
    return s;
}

std::shared_ptr<Texture> whiteTexture() {
    static std::shared_ptr<Texture2D> white;
    static unsigned gen = 0;
    if (!white || gen != GfxContext::Generation()) {
        white = Texture2D::Create(1, 1);
        const std::uint8_t px[4] = {255, 255, 255, 255};
        white->SetPixel32(0, 0, px);
        white->Apply();
        gen = GfxContext::Generation();
    }
    return white;
}

void flush(Batch& b) {
    if (b.Empty()) return;
    State& s = st();
    if (s.meshUsed == s.meshes.size()) s.meshes.push_back(Mesh::Create());
    Mesh& mesh = *s.meshes[s.meshUsed++];
    mesh.Clear();
    mesh.SetVertices(std::move(b.pos));
    mesh.SetNormals(std::move(b.mode));
    mesh.SetUVs(std::move(b.uv));
    mesh.SetColors(std::move(b.color));
    mesh.SetTangents(std::move(b.clip));
    mesh.SetIndices(std::move(b.indices));
    Material* m = b.material ? b.material.get() : s.material.get();
    m->SetTexture("_MainTex", b.colorTex ? b.colorTex : whiteTexture());
    if (!b.material) {
        m->SetTexture("_FontTex", b.fontTex ? b.fontTex : whiteTexture());
        const auto keyword = [m](const char* k, bool on) { on ? m->EnableKeyword(k) : m->DisableKeyword(k); };
        keyword("_NO_TEXT", !b.text);
        keyword("_NO_TEXTURE", !b.textured);
        keyword("_NO_CLIP", !b.clipped);
    }
    Graphics::DrawMesh(mesh, glm::mat4(1.0f), *m);
    ++s.stats.draws;
    b = Batch{};
}

// One quad as drawn: screen positions, final colour, clip and what it samples.
struct Item {
    std::array<glm::vec3, 4> pos;
    std::array<glm::vec2, 4> uv;
    glm::vec4 color;
    glm::vec3 mode; // kind, distance-field spread, dilation
    glm::vec4 clip;
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Material> own; // a graphic's own material: drawn alone
    // The texture and material by address: what a kept item still says once its references are
    // let go (the kept frame holds no GL objects).
    const void* textureId = nullptr;
    const void* ownId = nullptr;
    int kind = 2;

    bool SameAs(const Item& o) const {
        return pos == o.pos && uv == o.uv && color == o.color && mode == o.mode && clip == o.clip &&
               textureId == o.textureId && ownId == o.ownId && kind == o.kind;
    }
    // The box of its corners, x0 y0 x1 y1.
    glm::vec4 Box() const {
        glm::vec2 lo(pos[0]), hi(pos[0]);
        for (const glm::vec3& p : pos) {
            lo = glm::min(lo, glm::vec2(p));
            hi = glm::max(hi, glm::vec2(p));
        }
        return {lo, hi};
    }
    // The screen pixels it may touch: its box inside its clip, x0 y0 x1 y1.
    glm::vec4 Bounds() const {
        const glm::vec4 b = Box();
        return {std::max(b.x, clip.x), std::max(b.y, clip.y), std::min(b.z, clip.z), std::min(b.w, clip.w)};
    }
    // Whether its clip may cut into it (the shader then tests each pixel). An edge on the clip's
    // counts: a pixel centre on both is kept or not by the interpolated position's last bit.
    bool Clipped() const {
        constexpr float kEdge = 0.01f;
        const glm::vec4 b = Box();
        return b.x < clip.x + kEdge || b.y < clip.y + kEdge || b.z > clip.z - kEdge || b.w > clip.w - kEdge;
    }
    // Whether it paints every pixel of `area` (x0 y0 x1 y1) with a colour that does not depend on
    // what lies beneath: an opaque plain colour on the default material, its two triangles an
    // upright rectangle that, clipped, still holds the area.
    bool Covers(const glm::vec4& area) const {
        if (kind != 2 || ownId || color.a != 1.0f) return false;
        const auto opposite = [](const glm::vec3& p, const glm::vec3& q) { return p.x != q.x && p.y != q.y; };
        const glm::vec4 b = Box();
        for (const glm::vec3& p : pos)
            if ((p.x != b.x && p.x != b.z) || (p.y != b.y && p.y != b.w)) return false;
        if (!opposite(pos[0], pos[2]) || !opposite(pos[1], pos[3])) return false;
        const glm::vec4 in = Bounds();
        return in.x <= area.x && in.y <= area.y && in.z >= area.z && in.w >= area.w;
    }
};

// Collects the quads of the canvases in draw order.
struct Walker {
    std::vector<Item>& items;
    UiMeshBuilder builder;

    void add(const UiQuad& q, const glm::mat4& m, float alpha, const glm::vec4& clip,
             const std::shared_ptr<Material>& own, const glm::vec4& tint) {
        Item it;
        it.kind = !q.texture ? 2 : static_cast<int>(q.kind);
        it.texture = q.texture;
        it.own = own;
        it.textureId = static_cast<const Texture*>(q.texture.get());
        it.ownId = own.get();
        it.color = q.color * tint;
        it.color.a *= alpha;
        for (size_t k = 0; k < 4; ++k) {
            it.pos[k] = glm::vec3(m * glm::vec4(q.pos[k], 0.0f, 1.0f));
            it.uv[k] = q.uv[k];
        }
        it.mode = glm::vec3(static_cast<float>(it.kind), q.distanceScale, q.dilate);
        it.clip = clip;
        items.push_back(std::move(it));
    }

    void walk(SceneObject* o, const glm::mat4& parent, float alpha, glm::vec4 clip, bool layerRoot) {
        if (!o->ActiveSelf()) return;
        if (!layerRoot)
            if (auto* c = o->GetComponent<Canvas>(); c && c->overrideSorting && c->Enabled()) return; // its own layer
        RectTransform* r = o->GetComponent<RectTransform>();
        const glm::mat4 m = layerRoot ? (r ? r->LocalToWorld() : o->LocalToWorldMatrix())
                                      : parent * (r ? r->LocalMatrix() : o->LocalMatrix());
        if (auto* g = o->GetComponent<CanvasGroup>()) alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
        if (alpha <= 0.0f) return;
        for (Graphic* g : o->GetComponents<Graphic>()) {
            if (!g->Enabled() || g->color.a <= 0.0f) continue;
            builder.Clear();
            g->PopulateMesh(builder);
            for (const UiQuad& q : builder.Quads()) add(q, m, alpha, clip, g->GetMaterial(), g->tint);
        }
        for (RectMask2D* mask : o->GetComponents<RectMask2D>()) {
            if (!mask->Enabled()) continue;
            const UiRect wr = mask->WorldClipRect();
            clip = {std::max(clip.x, wr.x), std::max(clip.y, wr.y), std::min(clip.z, wr.x + wr.width),
                    std::min(clip.w, wr.y + wr.height)};
        }
        for (SceneObject* child : o->Children()) walk(child, m, alpha, clip, false);
    }
};

// Batches the items in order and draws them: a run shares one colour texture and one atlas page
// (plain colour joins any batch); an item with its own material draws alone. With `area`
// (x0 y0 x1 y1), items wholly outside it are left out, and so are those beneath the last item
// that covers it (a panel's background under the viewport's picture).
void drawItems(const std::vector<Item>& items, const glm::vec4* area) {
    size_t first = 0;
    if (area)
        for (size_t i = items.size(); i-- > 0;)
            if (items[i].Covers(*area)) {
                first = i;
                break;
            }
    Batch batch;
    for (size_t i = first; i < items.size(); ++i) {
        const Item& it = items[i];
        if (area) {
            const glm::vec4 b = it.Bounds();
            if (b.x >= area->z || b.y >= area->w || b.z <= area->x || b.w <= area->y) continue;
        }
        const bool fits = !it.own && !batch.material &&
                          (it.kind == 2 || (it.kind == 0 && (!batch.colorTex || batch.colorTex == it.texture)) ||
                           (it.kind == 1 && (!batch.fontTex || batch.fontTex == it.texture)));
        if (!fits || it.own) flush(batch);
        if (it.own) batch.material = it.own;
        if (it.kind == 0) batch.colorTex = it.texture;
        if (it.kind == 1) batch.fontTex = it.texture;
        batch.textured |= it.kind == 0;
        batch.text |= it.kind == 1;
        batch.clipped |= it.Clipped();
        const auto base = static_cast<std::uint32_t>(batch.pos.size());
        for (size_t k = 0; k < 4; ++k) {
            batch.pos.push_back(it.pos[k]);
            batch.uv.push_back(it.uv[k]);
            batch.color.push_back(it.color);
            batch.mode.push_back(it.mode);
            batch.clip.push_back(it.clip);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) batch.indices.push_back(base + i);
        ++st().stats.quads;
        if (it.own) flush(batch);
    }
    flush(batch);
}

void setup(const std::shared_ptr<RenderTexture>& target, int width, int height) {
    State& s = st();
    if (!s.material || s.generation != GfxContext::Generation()) {
        s.material = Material::Create("Quorvel/UI/default");
        s.meshes.clear();
        s.generation = GfxContext::Generation();
    }
    Graphics::SetRenderTarget(target);
    Graphics::SetViewport(0, 0, width, height);
    Graphics::SetViewProjectionMatrices(glm::mat4(1.0f), glm::ortho(0.0f, static_cast<float>(width), 0.0f,
                                                                    static_cast<float>(height), -1000.0f, 1000.0f));
}

void collectLayer(Canvas& canvas, std::vector<Item>& items) {
    Walker w{items, {}};
    // A nested layer starts with what its ancestors impose: their alpha and masks.
    float alpha = 1.0f;
    glm::vec4 clip(-kNoClip, -kNoClip, kNoClip, kNoClip);
    if (!canvas.IsRootCanvas()) {
        alpha = CanvasGroup::AlphaOf(canvas.Owner()->Parent());
        for (SceneObject* p = canvas.Owner()->Parent(); p; p = p->Parent())
            for (RectMask2D* m : p->GetComponents<RectMask2D>())
                if (m->Enabled()) {
                    const UiRect wr = m->WorldClipRect();
                    clip = {std::max(clip.x, wr.x), std::max(clip.y, wr.y), std::min(clip.z, wr.x + wr.width),
                            std::min(clip.w, wr.y + wr.height)};
                }
    }
    w.walk(canvas.Owner(), glm::mat4(1.0f), alpha, clip, true);
    ++st().stats.canvases;
}

// Every layer in draw order, or only `root` and the layers nested in it.
std::vector<Item> collect(const Canvas* root) {
    Canvas::ForceUpdateCanvases();
    State& s = st();
    s.stats = UiDrawStats{};
    s.meshUsed = 0;
    std::vector<Item> items;
    for (Canvas* c : Canvas::DrawOrder())
        if (!root || c->Owner()->IsChildOf(root->Owner())) collectLayer(*c, items);
    return items;
}

void renderLayers(const Canvas* root, const std::shared_ptr<RenderTexture>& target, int width, int height) {
    if (!GfxContext::Current()) return;
    const std::vector<Item> items = collect(root);
    setup(target, width, height);
    drawItems(items, nullptr);
    if (target) target->MarkDirty();
}

// Pixel areas (x y w h) covering what differs between two frames' items: an item changed, came or
// went, or shows a texture whose pixels changed. Near areas are joined; too many become one.
std::vector<glm::ivec4> changedAreas(const std::vector<Item>& before, const std::vector<Item>& now,
                                     const std::unordered_set<const void*>& textures, int width, int height) {
    std::vector<glm::vec4> boxes;
    auto add = [&boxes](const Item& it) {
        const glm::vec4 b = it.Bounds();
        if (b.z > b.x && b.w > b.y) boxes.push_back(b);
    };
    // The frames are matched as sequences: unchanged items keep their order, and an item that came
    // or went (a text's glyph count changing) shifts the ones after it without marking them. Where
    // no changed item lies, both frames draw the same items in the same order.
    auto same = [&](size_t i, size_t j) { return before[i].SameAs(now[j]) && !textures.count(now[j].textureId); };
    constexpr size_t kLookAhead = 64;
    size_t i = 0, j = 0;
    while (i < before.size() && j < now.size()) {
        if (same(i, j)) {
            ++i, ++j;
            continue;
        }
        size_t went = 0, came = 0;
        for (size_t d = 1; d <= kLookAhead && !went && !came; ++d) {
            if (i + d < before.size() && same(i + d, j)) went = d;
            else if (j + d < now.size() && same(i, j + d)) came = d;
        }
        if (!went && !came) went = came = 1; // one item changed in place
        for (; went > 0; --went) add(before[i++]);
        for (; came > 0; --came) add(now[j++]);
    }
    for (; i < before.size(); ++i) add(before[i]);
    for (; j < now.size(); ++j) add(now[j]);
    // Joined while two overlap or nearly touch (a few pixels of text antialiasing and rounding), but
    // only where the joined box is not much more than the two: a thin play head crossing a thin
    // strip stays two small areas, not the box around both.
    constexpr float kNear = 4.0f;
    auto area = [](const glm::vec4& b) { return (b.z - b.x) * (b.w - b.y); };
    auto join = [](const glm::vec4& p, const glm::vec4& q) {
        return glm::vec4(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.z, q.z), std::max(p.w, q.w));
    };
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < boxes.size() && !joined; ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const glm::vec4 &p = boxes[i], &q = boxes[j];
                if (p.x > q.z + kNear || q.x > p.z + kNear || p.y > q.w + kNear || q.y > p.w + kNear) continue;
                const glm::vec4 both = join(p, q);
                if (area(both) > 1.5f * (area(p) + area(q)) + 256.0f) continue;
                boxes[i] = both;
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                joined = true;
                break;
            }
    }
    // Each area is one more pass over the items: past a few, the two whose join adds least are
    // joined (past many, all become one).
    constexpr size_t kMostAreas = 8, kManyAreas = 64;
    if (boxes.size() > kManyAreas) {
        glm::vec4 all = boxes.front();
        for (const glm::vec4& b : boxes) all = join(all, b);
        boxes = {all};
    }
    while (boxes.size() > kMostAreas) {
        size_t bi = 0, bj = 1;
        float least = std::numeric_limits<float>::max();
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (const float added = area(join(boxes[i], boxes[j])) - area(boxes[i]) - area(boxes[j]);
                    added < least) {
                    least = added;
                    bi = i;
                    bj = j;
                }
        boxes[bi] = join(boxes[bi], boxes[bj]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    std::vector<glm::ivec4> areas;
    for (const glm::vec4& b : boxes) {
        const int x0 = std::clamp(static_cast<int>(std::floor(b.x)) - 1, 0, width);
        const int y0 = std::clamp(static_cast<int>(std::floor(b.y)) - 1, 0, height);
        const int x1 = std::clamp(static_cast<int>(std::ceil(b.z)) + 1, 0, width);
        const int y1 = std::clamp(static_cast<int>(std::ceil(b.w)) + 1, 0, height);
        if (x1 > x0 && y1 > y0) areas.emplace_back(x0, y0, x1 - x0, y1 - y0);
    }
    return areas;
}

// What each kept picture (the window's, a harness's) last showed. Each keeps its own list of the
// textures changed since it was drawn, so one's drawing does not hide a change from another.
struct Kept {
    std::weak_ptr<RenderTexture> target;
    int width = 0, height = 0;
    std::vector<Item> items;
    std::unordered_set<const void*> changed;
};
Kept& kept(const std::shared_ptr<RenderTexture>& target) {
    static std::vector<Kept> all;
    std::erase_if(all, [](const Kept& k) { return k.target.expired(); });
    const std::unordered_set<const void*> changed = Redraw::TakeChangedTextures();
    for (Kept& k : all) k.changed.insert(changed.begin(), changed.end());
    for (Kept& k : all)
        if (k.target.lock() == target) return k;
    return all.emplace_back();
}

} // namespace

void UiRenderer::RenderCanvases(const std::shared_ptr<RenderTexture>& target, int width, int height) {
    renderLayers(nullptr, target, width, height);
}

long UiRenderer::RenderChanges(const std::shared_ptr<RenderTexture>& target, int width, int height,
                               const glm::vec4& background, const std::function<void(const glm::ivec4& area)>& under,
                               std::vector<glm::ivec4>* drawn) {
    if (drawn) drawn->clear();
    if (!GfxContext::Current() || !target) return 0;
    std::vector<Item> items = collect(nullptr);
    Kept& k = kept(target);
    const bool same = k.target.lock() == target && k.width == width && k.height == height;
    const std::vector<glm::ivec4> areas = same ? changedAreas(k.items, items, k.changed, width, height)
                                               : std::vector{glm::ivec4(0, 0, width, height)};
    k.changed.clear();
    long pixels = 0;
    for (const glm::ivec4& a : areas) {
        setup(target, width, height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(a.x, a.y, a.z, a.w);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(background.r, background.g, background.b, background.a);
        glClear(GL_COLOR_BUFFER_BIT);
        if (under) {
            under(a);
            setup(target, width, height);
            glEnable(GL_SCISSOR_TEST);
            glScissor(a.x, a.y, a.z, a.w);
        }
        const glm::vec4 box(a.x, a.y, a.x + a.z, a.y + a.w);
        drawItems(items, &box);
        glDisable(GL_SCISSOR_TEST);
        pixels += static_cast<long>(a.z) * a.w;
    }
    if (drawn) *drawn = areas;
    k.target = target;
    k.width = width;
    k.height = height;
    for (Item& it : items) {
        it.texture.reset();
        it.own.reset();
    }
    k.items = std::move(items);
    return pixels;
}

void UiRenderer::RenderCanvas(Canvas& canvas, const std::shared_ptr<RenderTexture>& target, int width, int height) {
    renderLayers(&canvas, target, width, height);
}

bool UiRenderer::RenderToPixels(int width, int height, const glm::vec4& background, std::vector<unsigned char>& rgba,
                                Canvas* canvas) {
    if (!GfxContext::Current() || width <= 0 || height <= 0) return false;
    auto rt = RenderTexture::Create(width, height);
    if (!rt) return false;
    Graphics::SetRenderTarget(rt);
    Graphics::SetViewport(0, 0, width, height);
    Graphics::ClearRenderTarget(false, true, background);
    if (canvas) RenderCanvas(*canvas, rt, width, height);
    else RenderCanvases(rt, width, height);
    rgba = rt->ReadRGBA8();
    return rgba.size() == static_cast<size_t>(width) * height * 4;
}

const UiDrawStats& UiRenderer::LastStats() { return st().stats; }

} // namespace Engine::UI
