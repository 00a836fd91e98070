/*
 * Shows a still picture and writes the colour of the texel under a tap or drag into the edited
 * colour. Activate chooses the picture and sets topDown_, which turns the display and the row
 * lookup over together. fitToPicture then gives the object the picture's proportions, so that
 * texelAt can map the pointer linearly from the object's rectangle. SetColor changes the colour in
 * place before WriteColorEdit records it, and Deactivate lets go of the picture.
 */
#include "ui/props/UIColorTexPicker.h"

#include "core/Extension.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/NData.h"
#include "model/params/PColor.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/props/UIColorWheel.h"
#include "ui/viewport/UIScreenMagnifier.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace ShellWidgets;
using Engine::UI::Image;
using Engine::UI::RectOf;
using Engine::UI::RectTransform;

namespace {
// The area the picture may fill: insets from the picker's edges (left and bottom, right and top).
const glm::vec2 kAreaMin{16, 92}, kAreaMax{-16, -12};

glm::vec4 ToVec(const Data::Color& c) { return {c.r, c.g, c.b, c.a}; }

// The layer whose prop holds the colour.
Logic::NodeBase* LayerOf(const Data::PColor& color) { return color.Node(); }
} // namespace

void UIColorTexPicker::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

UIColorTexPicker* UIColorTexPicker::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* o = Child(parent, "TexPicker");
    RectOf(o)->StretchToParent(kAreaMin, kAreaMax);
    auto* t = o->AddComponent<UIColorTexPicker>();
    t->Image = o->AddComponent<Engine::UI::RawImage>();
    // The picture itself receives the presses; the swatches and the marker let them through.
    t->Image->raycastTarget = true;
    // The swatches hang on the parent, not on this object, because fitToPicture resizes this one.
    // Activate and Deactivate therefore have to switch them separately.
    t->PrevColor = Img(parent, "TexPrevColor", glm::vec4(1.0f), false);
    Place(t->PrevColor->Owner(), {0, 0}, {0, 0}, {0, 0}, {16, 28}, {56, 30});
    t->CurColor = Img(parent, "TexCurColor", glm::vec4(1.0f), false);
    Place(t->CurColor->Owner(), {0, 0}, {0, 0}, {0, 0}, {72, 28}, {56, 30});
    t->PosIndicator = Img(o, "PosIndicator", glm::vec4(1.0f), false);
    // Anchored to the bottom left corner with its pivot in the middle, so its position is the
    // offset from that corner that showIndicator computes.
    Place(t->PosIndicator->Owner(), {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {14, 14});
    Engine::UI::Image* dot = Img(t->PosIndicator->Owner(), "Dot", glm::vec4(0.05f, 0.05f, 0.05f, 1.0f), false);
    RectOf(dot->Owner())->StretchToParent({4, 4}, {-4, -4});
    o->SetActive(false);
    return t;
}

void UIColorTexPicker::Activate(const std::shared_ptr<Data::PColor>& color) {
    Owner()->SetActive(true);
    PrevColor->Owner()->SetActive(true);
    CurColor->Owner()->SetActive(true);
    color_ = color;
    // Taken once per activation, while CurColor follows each pick.
    if (color) PrevColor->color = ToVec(color->Color);
    // Emptied first, because an empty tex_ further down is what selects the frame copy.
    tex_.reset();
    texCreated_ = true;
    topDown_ = false;
    // A colour that samples its source picks from the layer's own media, used in place.
    Logic::NodeBase* layer = color ? LayerOf(*color) : nullptr;
    // A layer of another kind, or one without its asset, matches neither branch and falls through
    // to the frame copy.
    if (color && color->PickSourceOnly) {
        if (auto* image = dynamic_cast<Logic::NodeMediaImage*>(layer); image && image->AssetImage) {
            tex_ = image->AssetImage->Texture;
            texCreated_ = false;
            topDown_ = true;
        } else if (auto* video = dynamic_cast<Logic::NodeMediaVideo*>(layer); video && video->AssetVideo) {
            tex_ = video->AssetVideo->GetRawTexture();
            texCreated_ = false;
            topDown_ = true;
        }
    }
    // Otherwise a copy of the project's composed frame as it is now.
    if (!tex_) {
        const auto& root = OpenProject::Current().Root;
        if (root && root->RT) tex_ = Extension::ToTexture2D(root->RT);
        texCreated_ = true;
    }
    Image->texture = tex_;
    // Decoded media keep their first row at the top, read-back frames at the bottom.
    Image->uvRect = topDown_ ? Engine::UI::UiRect{0, 1, 1, -1} : Engine::UI::UiRect{0, 0, 1, 1};
    // Needs tex_ already chosen, since the proportions come from it.
    fitToPicture();
    RefreshCorners();
    // The marker's last place belonged to the previous picture, so it stays hidden until the next
    // pick.
    PosIndicator->Owner()->SetActive(false);
    Refresh();
}

void UIColorTexPicker::fitToPicture() {
    RectTransform* self = RectOf(Owner());
    // Starts again from the whole area, which drops the previous fit and is what remains when
    // there is no picture or no room.
    self->StretchToParent(kAreaMin, kAreaMax);
    const RectTransform* area = Owner()->Parent() ? RectOf(Owner()->Parent()) : nullptr;
    if (!area || !tex_ || tex_->Width() <= 0 || tex_->Height() <= 0) return;
    const float w = area->Width() + kAreaMax.x - kAreaMin.x, h = area->Height() + kAreaMax.y - kAreaMin.y;
    if (w <= 0 || h <= 0) return;
    const float aspect = static_cast<float>(tex_->Width()) / static_cast<float>(tex_->Height());
    // The tighter side decides. In a 428 by 440 area a 1920 by 1080 picture (1.78 against 0.97)
    // takes the full width and becomes 428 by 240.75, leaving a margin of about 99.6 above and
    // below.
    const glm::vec2 fitted = w / h > aspect ? glm::vec2(h * aspect, h) : glm::vec2(w, w / aspect);
    const glm::vec2 margin = (glm::vec2(w, h) - fitted) * 0.5f;
    self->StretchToParent(kAreaMin + margin, kAreaMax - margin);
}

void UIColorTexPicker::Deactivate() {
    // The frame copy made for this opening goes; a layer's own picture only loses this reference.
    tex_.reset();
    Image->texture = nullptr;
    PrevColor->Owner()->SetActive(false);
    CurColor->Owner()->SetActive(false);
    Owner()->SetActive(false);
}

void UIColorTexPicker::Refresh() {
    if (color_) CurColor->color = ToVec(color_->Color);
}

// The picture's texel under the pointer, before it is cut to a whole pixel (rows counted from the
// panel's bottom edge).
glm::vec2 UIColorTexPicker::texelAt(glm::vec2 pos) const {
    const Engine::UI::UiRect r = RectOf(Owner())->WorldRect();
    // Callers make sure tex_ is set. Scaling by size minus one puts the far edge on the last
    // texel: halfway across 1920 texels is 0.5 * 1919 = 959.5. The lower bound on the size avoids
    // dividing by zero in a collapsed rectangle.
    return {(pos.x - r.x) / std::max(r.width, 1e-6f) * static_cast<float>(tex_->Width() - 1),
            (pos.y - r.y) / std::max(r.height, 1e-6f) * static_cast<float>(tex_->Height() - 1)};
}

void UIColorTexPicker::SetColor(glm::vec2 pos) {
    if (!tex_ || !color_ || tex_->Width() <= 0 || tex_->Height() <= 0) return;
    const glm::vec2 texel = texelAt(pos);
    const float fx = texel.x, fy = texel.y;
    // Cut toward zero, kept on the picture (a drag past the edge picks the edge).
    const int tx = std::clamp(static_cast<int>(fx), 0, tex_->Width() - 1);
    int ty = std::clamp(static_cast<int>(fy), 0, tex_->Height() - 1);
    // The pointer's row counts from the bottom, so a picture stored top first is read from the
    // other end: row 0 of 1080 becomes 1079.
    if (topDown_) ty = tex_->Height() - 1 - ty;
    std::uint8_t rgba[4];
    tex_->GetPixel32(tx, ty, rgba);
    // Alpha is picked along with the colour: a texel alpha of 128 sets about 0.5.
    color_->Color = Data::Color(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
    // The field has to hold the new colour by now, since WriteColorEdit keys what it finds there.
    WriteColorEdit(color_);
    Refresh();
}

void UIColorTexPicker::showIndicator(glm::vec2 pos) {
    const Engine::UI::UiRect r = RectOf(Owner())->WorldRect();
    RectTransform* self = RectOf(Owner());
    // Pointer and WorldRect share world units, while the anchored position is in the object's own.
    // With 428 own units drawn 856 wide the factor is 0.5, so a pointer 200 from the left puts the
    // marker at 100.
    const float sx = r.width > 0 ? self->Width() / r.width : 1.0f;
    const float sy = r.height > 0 ? self->Height() / r.height : 1.0f;
    PosIndicator->Owner()->SetActive(true);
    RectOf(PosIndicator->Owner())->SetAnchoredPosition({(pos.x - r.x) * sx, (pos.y - r.y) * sy});
}

void UIColorTexPicker::OnPointerClick(Engine::UI::PointerEventData& e) {
    // A click flagged as dragging belongs to a drag, and OnDrag has already written its colour.
    if (e.dragging) return;
    showIndicator(e.position);
    SetColor(e.position);
}

void UIColorTexPicker::OnBeginDrag(Engine::UI::PointerEventData& e) {
    dragging_ = true;
    // Just the marker moves here; the first OnDrag writes the colour.
    showIndicator(e.position);
}

void UIColorTexPicker::OnDrag(Engine::UI::PointerEventData& e) {
    if (!tex_) return;
    SetColor(e.position);
    if (tex_->Width() > 0 && tex_->Height() > 0)
        if (UIScreenMagnifier* loupe = UIScreenMagnifier::Instance()) {
            glm::vec2 texel = texelAt(e.position);
            // The same turn as in SetColor, on the uncut texel, so the magnifier looks at the row
            // being picked.
            if (topDown_) texel.y = static_cast<float>(tex_->Height() - 1) - texel.y;
            loupe->ShowTex(*tex_, texel, e.position);
        }
    showIndicator(e.position);
}

void UIColorTexPicker::OnEndDrag(Engine::UI::PointerEventData&) {
    dragging_ = false;
    // Existing, not Instance: ending a drag should not build a magnifier.
    if (UIScreenMagnifier* loupe = UIScreenMagnifier::Existing()) loupe->Hide();
}

} // namespace Quorvel::UI
