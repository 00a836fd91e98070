#pragma once
// Something drawn on a canvas: a colour, a raycast-target flag and optionally its own material.
// Subclasses emit quads in their rect space; the renderer applies the transform, the canvas
// groups' alpha and the masks. A graphic with `raycastTarget` blocks pointer events under it.
#include "engine/gpu/Material.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMeshBuilder.h"

#include <memory>

namespace Engine::UI {

class Graphic : public Behaviour {
public:
    glm::vec4 color{1.0f};
    glm::vec4 tint{1.0f}; // multiplies `color` when drawn: the state colour a Selectable sets
    bool raycastTarget = true;
    // Inside this rect's space, hits are widened by these (left, bottom, right, top; may be negative).
    glm::vec4 raycastPadding{0.0f};

    RectTransform* Rect() const;
    // A custom material draws this graphic on its own (it cannot share a batch). The material is
    // copied on first use so per-image properties never reach other images using the template.
    void SetMaterial(std::shared_ptr<Material> material);
    const std::shared_ptr<Material>& GetMaterial() const { return material_; }
    // This graphic's own copy of its material (made on first call), for per-image properties.
    Material* MaterialInstance();

    virtual void PopulateMesh(UiMeshBuilder& out) {}
    // True when a screen point hits this graphic (inside its rect, padding included).
    virtual bool Raycast(glm::vec2 screen) const;

    // The mask rectangle (world space) in effect, or false when no RectMask2D clips it.
    bool ClipRect(UiRect& out) const;
    // Colour alpha times the canvas groups' alpha.
    float EffectiveAlpha() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Material> material_;
    bool materialIsInstance_ = false;
};

} // namespace Engine::UI
