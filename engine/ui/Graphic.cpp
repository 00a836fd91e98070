/*
 * Holds what drawn elements share: hit testing, mask clipping, effective alpha and material
 * ownership, plus the quad and sprite helpers that mesh building uses. Raycast tests the padded
 * rect in local space and then asks ClipRect whether a mask hides the point. Setting a material,
 * enabling and disabling mark the canvas dirty.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace Engine::UI {

RectTransform* Graphic::Rect() const { return RectOf(Owner()); }

void Graphic::SetMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    materialIsInstance_ = false;
    Canvas::MarkDirty();
}

Material* Graphic::MaterialInstance() {
    if (!material_) return nullptr;
    if (!materialIsInstance_) {
        // The copy replaces the shared template, so later calls return the same instance until
        // SetMaterial resets the flag.
        material_ = std::make_shared<Material>(*material_);
        materialIsInstance_ = true;
    }
    return material_.get();
}

bool Graphic::Raycast(glm::vec2 screen) const {
    glm::vec2 local;
    if (!Rect()->ScreenToLocal(screen, local)) return false;
    UiRect r = Rect()->Rect();
    r.x -= raycastPadding.x;
    r.y -= raycastPadding.y;
    // Both sides are added because the origin has already moved: x 10, width 100 with 5 left and 5
    // right becomes x 5, width 110.
    r.width += raycastPadding.x + raycastPadding.z;
    r.height += raycastPadding.y + raycastPadding.w;
    if (!r.Contains(local)) return false;
    UiRect clip;
    return !ClipRect(clip) || clip.Contains(screen);
}

// Intersects the enabled masks on active ancestors, up to and including the nearest root canvas.
// The graphic's own object is not looked at, and `out` stays untouched when the result is false.
bool Graphic::ClipRect(UiRect& out) const {
    bool any = false;
    for (const SceneObject* o = Owner()->Parent(); o; o = o->Parent()) {
        if (!o->ActiveInHierarchy()) continue;
        for (RectMask2D* m : o->GetComponents<RectMask2D>()) {
            if (!m->Enabled()) continue;
            const UiRect r = m->WorldClipRect();
            out = any ? out.Intersect(r) : r;
            any = true;
        }
        if (o->GetComponent<Canvas>() && o->GetComponent<Canvas>()->IsRootCanvas()) break;
    }
    return any;
}

float Graphic::EffectiveAlpha() const { return color.a * CanvasGroup::AlphaOf(Owner()); }

void Graphic::OnEnable() { Canvas::MarkDirty(); }
void Graphic::OnDisable() { Canvas::MarkDirty(); }

void UiMeshBuilder::AddRect(const UiRect& r, const glm::vec4& color, std::shared_ptr<Texture> texture, glm::vec2 uvMin,
                            glm::vec2 uvMax) {
    UiQuad q;
    q.pos = {r.Min(), glm::vec2(r.x, r.y + r.height), r.Max(), glm::vec2(r.x + r.width, r.y)};
    q.uv = {uvMin, glm::vec2(uvMin.x, uvMax.y), uvMax, glm::vec2(uvMax.x, uvMin.y)};
    q.color = color;
    q.texture = std::move(texture);
    quads_.push_back(std::move(q));
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, const std::string& name) {
    auto s = std::make_shared<Sprite>();
    // The size must be read before the pointer is moved from below.
    if (texture) s->pixelSize = glm::vec2(texture->Width(), texture->Height());
    s->texture = std::move(texture);
    s->name = name;
    return s;
}

} // namespace Engine::UI
