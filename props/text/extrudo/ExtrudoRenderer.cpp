/*
 * Adds renderers to glyph objects and copies the shared settings onto them. AddRenderer and
 * UpdateRenderer replace the tracked list and then call Refresh; the constructor does not, and
 * later setting changes arrive with the next Refresh.
 */
#include "props/text/extrudo/ExtrudoRenderer.h"

#include "engine/scene/SceneObject.h"

namespace Halvane::Extrudo {

ExtrudoRenderer::ExtrudoRenderer(std::shared_ptr<ExtrudoRenderParameter> render,
                                 std::shared_ptr<ExtrudoMeshParameter> mesh, std::vector<GlyphRenderer*> renderers)
    : render_(std::move(render)), mesh_(std::move(mesh)), renderers_(std::move(renderers)) {}

std::vector<GlyphRenderer*> ExtrudoRenderer::AddRenderer(const std::vector<Engine::SceneObject*>& glyphs) {
    renderers_.clear();
    renderers_.reserve(glyphs.size());
    // Null glyphs are skipped, so the returned list can be shorter than the input and its indices
    // may shift.
    for (Engine::SceneObject* g : glyphs)
        if (g) renderers_.push_back(g->AddComponent<GlyphRenderer>());
    Refresh();
    return renderers_;
}

void ExtrudoRenderer::UpdateRenderer(std::vector<GlyphRenderer*> renderers) {
    renderers_ = std::move(renderers);
    Refresh();
}

void ExtrudoRenderer::Refresh() {
    if (!render_ || !mesh_) return;
    // The submesh order of the glyph meshes: front face, bevel, side; unbuilt parts have none.
    const auto& all = render_->Materials();
    // Slots are stored as front, side, bevel, hence the swapped indices. With a bevel but no depth
    // the list is slots 0 and 2; a spare entry would pair materials with the wrong submeshes.
    std::vector<std::shared_ptr<Engine::Material>> list{all[0]};
    if (mesh_->Bevel() > 0) list.push_back(all[2]);
    if (mesh_->Depth() > 0) list.push_back(all[1]);
    for (GlyphRenderer* r : renderers_) {
        if (!r || r->IsDestroyed()) continue;
        r->ShadowCastMode = render_->ShadowCastMode();
        r->ReceiveShadows = render_->ReceiveShadows();
        r->ProbeUsage = render_->ProbeUsage();
        r->Materials = list;
    }
}

} // namespace Halvane::Extrudo
