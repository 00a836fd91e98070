/*
 * Turns the shared text settings into child objects of the root. Both kinds of build ask the font
 * table for the font and do their work in its callback, which may run before the call returns or
 * frames later. The callback drops the old glyph objects, lays out new ones, then adds mesh
 * filters and renderers to that same list. Objects are held through handles, and each handle is
 * checked for null before use.
 */
#include "props/text/extrudo/ExtrudoBuilder.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "props/text/extrudo/ExtrudoFontHash.h"
#include "props/text/extrudo/ExtrudoGlyphBuilder.h"
#include "props/text/extrudo/ExtrudoLayouter.h"
#include "props/text/extrudo/ExtrudoRenderer.h"
#include "props/text/extrudo/GlyphMeshFilter.h"

#include <algorithm>
#include <filesystem>

namespace Halvane::Extrudo {

namespace fs = std::filesystem;

ExtrudoBuilder::ExtrudoBuilder(Engine::SceneObject* root, std::shared_ptr<ExtrudoMeshParameter> mesh,
                               std::shared_ptr<ExtrudoRenderParameter> render,
                               std::shared_ptr<ExtrudoLayoutParameter> layout)
    : root_(root), mesh_(std::move(mesh)), render_(std::move(render)), layout_(std::move(layout)) {
    // Children already present are adopted, so the first build removes them like glyphs of its
    // own.
    if (root)
        for (Engine::SceneObject* c : root->Children()) glyphs_.emplace_back(c);
}

ExtrudoBuilder::~ExtrudoBuilder() = default;

std::vector<Engine::SceneObject*> ExtrudoBuilder::Glyphs() const {
    std::vector<Engine::SceneObject*> out;
    for (const auto& g : glyphs_)
        if (Engine::SceneObject* o = g.Get()) out.push_back(o);
    return out;
}

void ExtrudoBuilder::Rebuild(Finished finished) { build(true, std::move(finished)); }
void ExtrudoBuilder::Modify(Finished finished) { build(false, std::move(finished)); }

void ExtrudoBuilder::build(bool full, Finished finished) {
    const std::string name = mesh_ ? mesh_->FontName() : std::string();
    // The callback can outlive the builder, so it holds a weak pointer only. This needs the
    // builder to be owned by a shared_ptr: otherwise lock() gives null and the build stops
    // silently.
    std::weak_ptr<ExtrudoBuilder> weak = weak_from_this();
    ExtrudoFontHash::FetchFont(name, [weak, full, name, finished](std::shared_ptr<ExtrudoFont> font) {
        auto self = weak.lock();
        if (!self) return; // the component went away meanwhile
        Engine::SceneObject* root = self->root_.Get();
        // A build whose builder or root is gone ends without calling `finished`.
        if (!root) return;
        // Clearing waits for the font request to end, so the old text stays up while the font
        // loads.
        self->clearChildren();
        if (!font) {
            Engine::Log::Warning("Please choose valid font: '" + name + "' ----> ");
            self->FontLoadingFailed.Invoke(*self, name);
            self->SetDefaultFont();
            if (finished) finished(false);
            return;
        }
        std::vector<Engine::SceneObject*> glyphs;
        // mesh_ can't be null here: without it the name is empty, and an empty name yields no
        // font.
        ExtrudoLayouter layouter(root, self->layout_, self->mesh_->Depth());
        layouter.Layout(self->mesh_->Text(), glyphs, *font, false);
        for (Engine::SceneObject* g : glyphs) self->glyphs_.emplace_back(g);
        // Must come before the glyph builder is made, as its constructor takes the font's current
        // cache.
        if (full) font->SetGlyphMeshAttributesHash(std::make_shared<GlyphMeshCache>());
        self->glyphBuilder_ = std::make_unique<ExtrudoGlyphBuilder>(self->mesh_, font);
        self->meshFilters_ = self->glyphBuilder_->AddGlyphMeshFilters(glyphs, self->layout_->Size());
        ExtrudoRenderer renderer(self->render_, self->mesh_);
        self->renderers_ = renderer.AddRenderer(glyphs);
        if (finished) finished(true);
    });
}

// Only the glyph objects go: whatever else sits under the root is not the builder's to remove.
// They leave at the end of the frame.
void ExtrudoBuilder::clearChildren() {
    for (auto it = glyphs_.rbegin(); it != glyphs_.rend(); ++it) {
        Engine::SceneObject* g = it->Get();
        if (!g) continue;
        // The object lives on until the frame ends, so its mesh and materials are let go now.
        if (auto* f = g->GetComponent<GlyphMeshFilter>()) f->SharedMesh.reset();
        if (auto* r = g->GetComponent<GlyphRenderer>()) r->Materials.clear();
        Engine::SceneObject::Destroy(g);
    }
    glyphs_.clear();
    meshFilters_.clear();
    renderers_.clear();
}

void ExtrudoBuilder::SetDefaultFont() {
    const fs::path dir = Quorvel::Env::FontDir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file(ec) && (ext == ".otf" || ext == ".ttf")) names.push_back(e.path().filename().string());
    }
    if (names.empty() || !mesh_) return;
    // Directory order is unspecified; sorting makes the choice repeatable, so "b.ttf" and "a.otf"
    // give "a.otf".
    std::sort(names.begin(), names.end());
    mesh_->SetFontName("");
    mesh_->SetFontName(names.front());
}

} // namespace Halvane::Extrudo
