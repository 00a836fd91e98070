/*
 * Builds the quads for images and supplies the mask rectangles that Graphic::ClipRect intersects.
 * Image picks an icon or a sprite, fits its aspect, trims it by the fill amount and emits a single
 * quad.
 */
#include "engine/ui/Image.h"

#include "engine/base/Numbers.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IconCache.h"

#include <cmath>

namespace Engine::UI {

void Image::SetIcon(const std::string& svgPath) {
    icon_ = svgPath;
    Canvas::MarkDirty();
}

void Image::PopulateMesh(UiMeshBuilder& out) {
    UiRect r = Rect()->Rect();
    std::shared_ptr<Sprite> s = sprite;
    if (!icon_.empty()) {
        // Rasterise at the drawn size in pixels, so icons stay sharp at any canvas scale.
        const glm::vec2 px = glm::abs(r.Size() * Rect()->LossyScale());
        s = IconCache::Get(icon_, std::max(1, RoundToInt(px.x)), std::max(1, RoundToInt(px.y)));
        // Falling through without a sprite would draw a plain coloured rectangle in the icon's
        // place.
        if (!s) return;
    }
    glm::vec2 uvMin(0.0f), uvMax(1.0f);
    if (s) {
        uvMin = s->uvMin;
        uvMax = s->uvMax;
        if ((preserveAspect || !icon_.empty()) && s->pixelSize.x > 0 && s->pixelSize.y > 0) {
            const float aspect = s->pixelSize.x / s->pixelSize.y;
            // A 2:1 sprite in a 100 x 100 rect becomes 100 x 50, then is centred 25 up from the
            // rect's origin.
            const float w = std::fmin(r.width, r.height * aspect), h = w / aspect;
            r = {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
        }
    }
    const float fill = std::fmin(std::fmax(fillAmount, 0.0f), 1.0f);
    if (fill < 1.0f) {
        // Width and UV shrink together, so a fill of 0.25 shows the left quarter unsqueezed.
        r.width *= fill;
        uvMax.x = uvMin.x + (uvMax.x - uvMin.x) * fill;
    }
    if (r.width <= 0 || r.height <= 0) return;
    out.AddRect(r, color, s ? s->texture : nullptr, uvMin, uvMax);
}

void RawImage::PopulateMesh(UiMeshBuilder& out) {
    if (!texture) return;
    out.AddRect(Rect()->Rect(), color, texture, uvRect.Min(), uvRect.Max());
}

RectTransform* RectMask2D::Rect() const { return RectOf(Owner()); }
UiRect RectMask2D::WorldClipRect() const { return Rect()->WorldRect(); }
void RectMask2D::OnEnable() { Canvas::MarkDirty(); }
void RectMask2D::OnDisable() { Canvas::MarkDirty(); }

} // namespace Engine::UI
