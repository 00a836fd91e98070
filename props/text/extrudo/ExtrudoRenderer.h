#pragma once
// Gives the glyph objects of the scene component their renderers: materials for the parts the
// glyph meshes have (front face, then bevel, then side) and the shadow settings.
#include "props/text/extrudo/ExtrudoMeshParameter.h"
#include "props/text/extrudo/ExtrudoRenderParameter.h"

#include <memory>
#include <vector>

namespace Engine {
class SceneObject;
}

namespace Halvane::Extrudo {

class ExtrudoRenderer {
public:
    ExtrudoRenderer(std::shared_ptr<ExtrudoRenderParameter> render, std::shared_ptr<ExtrudoMeshParameter> mesh,
                    std::vector<GlyphRenderer*> renderers = {});

    // A renderer on each glyph object, refreshed; returns them.
    std::vector<GlyphRenderer*> AddRenderer(const std::vector<Engine::SceneObject*>& glyphs);
    void UpdateRenderer(std::vector<GlyphRenderer*> renderers);
    void Refresh();

private:
    std::shared_ptr<ExtrudoRenderParameter> render_;
    std::shared_ptr<ExtrudoMeshParameter> mesh_;
    std::vector<GlyphRenderer*> renderers_;
};

} // namespace Halvane::Extrudo
