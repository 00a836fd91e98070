#pragma once
// Draws the canvases on the GPU layer: each layer's graphics in hierarchy order, batched into as
// few draws as the textures allow (plain colour joins any batch; one colour texture and one text
// atlas page per batch; a graphic with its own material draws alone). Masks clip per pixel, so
// they do not break batches.
#include "engine/gpu/RenderTexture.h"

#include <glm/glm.hpp>

#include <functional>

#include <memory>
#include <vector>

namespace Engine::UI {

class Canvas;

struct UiDrawStats {
    int draws = 0;
    int quads = 0;
    int canvases = 0;
};

class UiRenderer {
public:
    // Draws every canvas over what `target` holds (null: the window's back buffer), at w x h pixels.
    static void RenderCanvases(const std::shared_ptr<RenderTexture>& target, int width, int height);
    // Keeps `target` (the window's picture) up to date with the canvases, drawing only where
    // something changed since the last call with the same target and size: a quad moved, came,
    // went or changed, or a texture a quad shows got new pixels (engine/app/Redraw.h). Each such
    // area is cleared to `background`, `under` (may be empty) draws there, scissored, what lies
    // beneath the canvases, then the canvases are drawn there. A new target or size draws
    // everything. Returns the pixels drawn; `drawn` (may be null) gets the areas (x y w h). Each
    // target is kept apart: drawing one does not hide a change from another.
    static long RenderChanges(const std::shared_ptr<RenderTexture>& target, int width, int height,
                              const glm::vec4& background, const std::function<void(const glm::ivec4& area)>& under,
                              std::vector<glm::ivec4>* drawn = nullptr);
    // Draws one canvas with the layers nested in it (its pop-ups).
    static void RenderCanvas(Canvas& canvas, const std::shared_ptr<RenderTexture>& target, int width, int height);
    // Offscreen: a w x h target cleared to `background`, every canvas (or only `canvas`) drawn,
    // RGBA rows from the bottom.
    static bool RenderToPixels(int width, int height, const glm::vec4& background, std::vector<unsigned char>& rgba,
                               Canvas* canvas = nullptr);
    // What the last RenderCanvases drew.
    static const UiDrawStats& LastStats();
};

} // namespace Engine::UI
