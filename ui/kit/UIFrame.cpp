/*
 * Keeps an outline material in step with the frame's rectangle. OnCreated and a change of parent
 * both go through ResetMaterial, which makes a private material and forces a refresh. After that
 * LateUpdate checks the size on each call and sends the values only when it differs from
 * lastSize_.
 */
#include "ui/kit/UIFrame.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {

void UIFrame::OnCreated() {
    Widget::OnCreated();
    if (!Image) Image = Owner()->GetComponent<Engine::UI::Image>();
    parent_ = Owner()->Parent();
    ResetMaterial();
}

glm::vec4 UIFrame::OutlineColor() const {
    const UIStyle& style = UIStyle::Instance();
    switch (FrameColor) {
    case EColor::Blue: return style.PaletteColor(0);
    case EColor::White: return glm::vec4(1.0f);
    case EColor::Yellow: return style.PaletteColor(7);
    case EColor::Custom: return CustomColor;
    }
    return CustomColor;
}

void UIFrame::ResetMaterial() {
    if (!Image) return;
    Image->SetMaterial(Engine::Material::Create(OutlineShader));
    Image->MaterialInstance(); // this frame's own copy, dropped with the image or the next reset
    matInstance_ = Image->GetMaterial();
    Refresh(true);
}

void UIFrame::LateUpdate() {
    if (Owner()->Parent() != parent_) {
        parent_ = Owner()->Parent();
        ResetMaterial();
    }
    Refresh(false);
}

// A change of colour, style or outline size alone goes unnoticed by the unforced call from
// LateUpdate, so it needs Refresh(true). A forced call leaves lastSize_ as it is.
void UIFrame::Refresh(bool force) {
    RefreshCorners();
    const glm::vec2 size(BR().x - BL().x, TL().y - BL().y);
    if (!force) {
        const glm::vec2 d = size - lastSize_;
        if (glm::dot(d, d) < 1e-7f) return;
        lastSize_ = size;
    }
    Engine::UI::Canvas* canvas = Image ? Image->Owner()->GetComponentInParent<Engine::UI::Canvas>() : nullptr;
    if (!canvas || !matInstance_) return;
    const float s = CanvasScaleOf(Image->Owner());
    Engine::Material* m = matInstance_.get();
    m->SetColor("_outline_color", OutlineColor());
    m->SetFloat("_blur", UIStyle::Instance().SelectOutLineBlur);
    m->SetFloat("_outline_size", SelectOutLineSize);
    // A 200 by 80 frame at canvas scale 2 sends 100 and 40.
    m->SetFloat("_x_scale", size.x / s);
    m->SetFloat("_y_scale", size.y / s);
    m->SetInt("_style", static_cast<int>(Style));
}

} // namespace Quorvel::UI
