#include "engine/ui/UiRenderer.h"

#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Graphics.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

#include <glm/gtc/matrix_transform.hpp>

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
    if (!b.material) m->SetTexture("_FontTex", b.fontTex ? b.fontTex : whiteTexture());
    Graphics::DrawMesh(mesh, glm::mat4(1.0f), *m);
    ++s.stats.draws;
    b = Batch{};
}

struct Walker {
    Batch batch;
    UiMeshBuilder builder;

    void add(const UiQuad& q, const glm::mat4& m, float alpha, const glm::vec4& clip,
             const std::shared_ptr<Material>& own, const glm::vec4& tint) {
        const int kind = !q.texture ? 2 : static_cast<int>(q.kind);
        const bool fits = !own && !batch.material &&
                          (kind == 2 || (kind == 0 && (!batch.colorTex || batch.colorTex == q.texture)) ||
                           (kind == 1 && (!batch.fontTex || batch.fontTex == q.texture)));
        if (!fits || own) flush(batch);
        if (own) batch.material = own;
        if (kind == 0) batch.colorTex = q.texture;
        if (kind == 1) batch.fontTex = q.texture;
        const auto base = static_cast<std::uint32_t>(batch.pos.size());
        glm::vec4 c = q.color * tint;
        c.a *= alpha;
        for (int k = 0; k < 4; ++k) {
            batch.pos.push_back(glm::vec3(m * glm::vec4(q.pos[static_cast<size_t>(k)], 0.0f, 1.0f)));
            batch.uv.push_back(q.uv[static_cast<size_t>(k)]);
            batch.color.push_back(c);
            batch.mode.emplace_back(static_cast<float>(kind), q.distanceScale, q.dilate);
            batch.clip.push_back(clip);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) batch.indices.push_back(base + i);
        ++st().stats.quads;
        if (own) flush(batch);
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

void drawLayer(Canvas& canvas) {
    Walker w;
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
    flush(w.batch);
    ++st().stats.canvases;
}

} // namespace

namespace {
// Every layer in draw order, or only `root` and the layers nested in it.
void renderLayers(const Canvas* root, const std::shared_ptr<RenderTexture>& target, int width, int height) {
    if (!GfxContext::Current()) return;
    Canvas::ForceUpdateCanvases();
    State& s = st();
    s.stats = UiDrawStats{};
    s.meshUsed = 0;
    setup(target, width, height);
    for (Canvas* c : Canvas::DrawOrder())
        if (!root || c->Owner()->IsChildOf(root->Owner())) drawLayer(*c);
    if (target) target->MarkDirty();
}
} // namespace

void UiRenderer::RenderCanvases(const std::shared_ptr<RenderTexture>& target, int width, int height) {
    renderLayers(nullptr, target, width, height);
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
