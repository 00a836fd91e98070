#pragma once
// A tinted rectangle: plain colour, a sprite, or an icon rasterised from SVG at the size shown.
// `preserveAspect` fits the sprite inside the rect without stretching.
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

#include <string>

namespace Engine::UI {

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    bool preserveAspect = false;
    float fillAmount = 1.0f; // horizontal fill from the left (progress bars), 0..1

    // An SVG icon by resource path ("SVG/add" or a file path); rasterised for the drawn size.
    void SetIcon(const std::string& svgPath);
    const std::string& IconPath() const { return icon_; }

    void PopulateMesh(UiMeshBuilder& out) override;

private:
    std::string icon_;
};

// Shows a whole texture (a render target: the viewport, thumbnails, video) with a uv rectangle.
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    UiRect uvRect{0, 0, 1, 1};

    void PopulateMesh(UiMeshBuilder& out) override;
};

// Clips the drawing and the pointer hits of its children to its rectangle (nested masks intersect).
class RectMask2D : public Behaviour {
public:
    RectTransform* Rect() const;
    UiRect WorldClipRect() const;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Engine::UI
