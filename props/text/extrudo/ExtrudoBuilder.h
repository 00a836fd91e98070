#pragma once
// Builds the glyph objects of the scene component under its root: fetches the font, lays the
// text out as child objects, gives each its mesh and renderer. Builds finish when their font
// arrives, possibly frames later; the last to finish wins.
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "props/text/extrudo/ExtrudoLayoutParameter.h"
#include "props/text/extrudo/ExtrudoMeshParameter.h"
#include "props/text/extrudo/ExtrudoRenderParameter.h"
#include "props/text/extrudo/GenericEventArgs.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Halvane::Extrudo {

class ExtrudoGlyphBuilder;
class GlyphMeshFilter;

class ExtrudoBuilder : public std::enable_shared_from_this<ExtrudoBuilder> {
public:
    using Finished = std::function<void(bool built)>;

    ChangeEvent<ExtrudoBuilder, std::string> FontLoadingFailed;

    // The root's current children are taken as its glyph objects.
    ExtrudoBuilder(Engine::SceneObject* root, std::shared_ptr<ExtrudoMeshParameter> mesh,
                   std::shared_ptr<ExtrudoRenderParameter> render, std::shared_ptr<ExtrudoLayoutParameter> layout);
    ~ExtrudoBuilder();

    // A build that gives the font a fresh front-face cache, and one that keeps it.
    void Rebuild(Finished finished);
    void Modify(Finished finished);
    // The first ".otf" or ".ttf" file of the persistent "Fonts" folder becomes the font name
    // (first cleared, so that the assignment asks for a rebuild); nothing without one.
    void SetDefaultFont();

    std::vector<Engine::SceneObject*> Glyphs() const;

private:
    void build(bool full, Finished finished);
    void clearChildren();

    Engine::Handle<Engine::SceneObject> root_;
    std::vector<Engine::Handle<Engine::SceneObject>> glyphs_;
    std::vector<GlyphMeshFilter*> meshFilters_;
    std::vector<GlyphRenderer*> renderers_;
    std::shared_ptr<ExtrudoMeshParameter> mesh_;
    std::shared_ptr<ExtrudoRenderParameter> render_;
    std::shared_ptr<ExtrudoLayoutParameter> layout_;
    std::unique_ptr<ExtrudoGlyphBuilder> glyphBuilder_;
};

} // namespace Halvane::Extrudo
