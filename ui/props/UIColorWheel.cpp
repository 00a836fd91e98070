/*
 * Edits a colour with a hue ring, a saturation and brightness square and four channel sliders.
 * Clicks, drags and slider moves change the colour's field in place; Refresh then redraws markers,
 * square, swatch and sliders from it, and ReRender records it through WriteColorEdit. The field
 * holds RGB, and hue, saturation and brightness are worked out from it anew each time, which is
 * why the setters keep away from values where the hue would be lost. The ring's inner radius
 * divides presses between ring and square, and a drag stays with the part it began on.
 */
#include "ui/props/UIColorWheel.h"

#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "model/OpenProject.h"
#include "model/params/NodeBase.h"
#include "model/params/PColor.h"
#include "model/params/expr/ColorConversion.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/props/UIColorPicker.h"
#include "ui/props/UIColorSlider.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quorvel::UI {

using namespace ShellWidgets;
using Engine::UI::Image;
using Engine::UI::Label;
using Engine::UI::RectOf;
using Engine::UI::RectTransform;

namespace {
// kInner is a fraction of the ring's radius. The square has to fit inside it: its half diagonal is
// 68 * 1.414 = 96.2, just under the inner radius of 0.7 * 140 = 98.
constexpr float kRing = 280.0f, kInner = 0.7f, kSquare = 136.0f;
constexpr int kRingTex = 128, kSquareTex = 32;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
glm::vec4 ToVec(const Data::Color& c) { return {c.r, c.g, c.b, c.a}; }
Data::Hsv HsvOf(const Data::Color& c) { return Data::RgbToHsv({c.r, c.g, c.b}); }
// Alpha is left as it is; callers set it separately.
void SetRgb(Data::Color& c, const Data::Rgb& rgb) { c.r = rgb.r, c.g = rgb.g, c.b = rgb.b; }

void Upload(const std::shared_ptr<Engine::Texture2D>& t) {
    // Without a graphics context the pixels stay in memory and the upload is skipped.
    if (Engine::GfxContext::Current()) t->Apply();
}

// The hue ring: full hue at full saturation and brightness between 0.7 and 1 of the radius, hue 0
// to the right of the centre and growing counter-clockwise (texture rows run bottom up).
std::shared_ptr<Engine::Texture2D> MakeRing() {
    auto t = Engine::Texture2D::Create(kRingTex, kRingTex, Engine::TextureFormat::RGBA8);
    auto& px = t->RawData();
    const float half = kRingTex * 0.5f;
    for (int y = 0; y < kRingTex; ++y)
        for (int x = 0; x < kRingTex; ++x) {
            // Measured from the texel's centre and scaled so that 1 is the ring's outer radius.
            const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
            const float r = std::sqrt(dx * dx + dy * dy);
            float a = std::atan2(dy, dx) / kTwoPi;
            // atan2 gives half a turn either way, so the lower half is shifted up: straight down
            // is -0.25 and becomes 0.75.
            if (a < 0) a += 1.0f;
            const Data::Rgb rgb = Data::HsvToRgb({a, 1.0f, 1.0f});
            // A soft edge of about one texel on both borders.
            const float edge = std::clamp(std::min(r - kInner, 1.0f - r) * half + 0.5f, 0.0f, 1.0f);
            // The ring's shape is in the alpha: 0 at radius 0.5, half on the border at 0.7, and
            // full at 0.85, where 0.15 * 64 + 0.5 is cut to 1.
            std::uint8_t* p = &px[(static_cast<size_t>(y) * kRingTex + x) * 4];
            p[0] = Byte(rgb.r), p[1] = Byte(rgb.g), p[2] = Byte(rgb.b), p[3] = Byte(edge);
        }
    Upload(t);
    return t;
}
} // namespace

void UIColorWheel::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

UIColorWheel* UIColorWheel::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* o = Child(parent, "ColorWheel");
    RectOf(o)->StretchToParent();
    // An invisible image over the whole page takes the presses, as ring and square do not. It is
    // made first so that buttons and sliders lie above it.
    Img(o, "Hit", glm::vec4(0.0f), true);
    RectOf(o->FindChild("Hit"))->StretchToParent();
    auto* w = o->AddComponent<UIColorWheel>();
    Engine::SceneObject* ring = Child(o, "BkgH");
    // The centre sits 140 + 12 = 152 below the top edge, which leaves 12 units above the ring.
    Place(ring, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -kRing * 0.5f - 12}, {kRing, kRing});
    w->BkgH = ring->AddComponent<Engine::UI::RawImage>();
    w->BkgH->raycastTarget = false;
    w->ring_ = MakeRing();
    w->BkgH->texture = w->ring_;
    Engine::SceneObject* square = Child(ring, "BkgSB");
    Place(square, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kSquare, kSquare});
    w->BkgSB = square->AddComponent<Engine::UI::RawImage>();
    w->BkgSB->raycastTarget = false;
    w->square_ = Engine::Texture2D::Create(kSquareTex, kSquareTex, Engine::TextureFormat::RGBA8);
    w->BkgSB->texture = w->square_;
    auto marker = [](Engine::SceneObject* parent, const char* name, float size) {
        Image* ring = Img(parent, name, glm::vec4(0.05f, 0.05f, 0.05f, 1.0f), false);
        Place(ring->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {size, size});
        Image* dot = Img(ring->Owner(), "Dot", glm::vec4(1.0f), false);
        RectOf(dot->Owner())->StretchToParent({3, 3}, {-3, -3});
        return ring;
    };
    // The markers are children of the ring and the square, anchored at the middle, so Refresh can
    // place them by offsets from the centre.
    w->H = marker(ring, "H", 20);
    w->SB = marker(square, "SB", 16);
    w->PrevColor = Img(o, "PrevColor", glm::vec4(1.0f), false);
    Place(w->PrevColor->Owner(), {0, 1}, {0, 1}, {0, 1}, {16, -16}, {56, 30});
    w->CurColor = Img(o, "CurColor", glm::vec4(1.0f), false);
    Place(w->CurColor->Owner(), {0, 1}, {0, 1}, {0, 1}, {16, -46}, {56, 30});
    auto typeButton = [o](const char* name, float y, std::function<void()> onClick) {
        Engine::SceneObject* b = Child(o, name);
        Place(b, {1, 1}, {1, 1}, {1, 1}, {-12, y}, {72, 34});
        Img(b, "Hit", glm::vec4(0.0f), true);
        RectOf(b->FindChild("Hit"))->StretchToParent();
        b->AddComponent<Engine::UI::Button>()->onClick.AddListener(std::move(onClick));
        Label* l = Caption(b, "Text", kSmall, Engine::UI::HAlign::Center);
        RectOf(l->Owner())->StretchToParent();
        return l;
    };
    w->HSBText = typeButton("HSB", -16, [w] { w->OnHSB(); });
    w->HSBText->SetText("HSB");
    w->RGBText = typeButton("RGB", -52, [w] { w->OnRGB(); });
    w->RGBText->SetText("RGB");
    for (int i = 0; i < 4; ++i) {
        UIColorSlider* s = UIColorSlider::Create(o, "Slider" + std::to_string(i));
        // The first slider starts at 308 down, 16 below the ring's lower edge at 292; the others
        // follow every 46, leaving 2 between rows of 44.
        Place(s->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -kRing - 28 - 46.0f * static_cast<float>(i)}, {-24, 44});
        w->Sliders[static_cast<size_t>(i)] = s;
    }
    return w;
}

void UIColorWheel::Activate(const std::shared_ptr<Data::PColor>& color) {
    Owner()->SetActive(true);
    color_ = color;
    if (PrevColor && color) PrevColor->color = ToVec(color->Color);
    for (int k = 0; k < 4; ++k) {
        // Setter and getter look up color_ and Type when called, so switching between HSB and RGB
        // needs no new wiring.
        auto setter = [this, k](float v) { SetValue(k, v); };
        auto getter = [this, k]() -> float {
            if (!color_) return 0.0f;
            const Data::Color& c = color_->Color;
            if (k == 3) return c.a;
            if (Type == EType::RGB) return k == 0 ? c.r : k == 1 ? c.g : c.b;
            const Data::Hsv hsv = HsvOf(c);
            return k == 0 ? hsv.h : k == 1 ? hsv.s : hsv.v;
        };
        Sliders[static_cast<size_t>(k)]->Activate(k, this, color, setter, getter);
    }
    RefreshText();
    Refresh();
}

void UIColorWheel::Deactivate() { Owner()->SetActive(false); }

// Changes how the sliders read the colour, not the colour itself, so nothing is recorded.
void UIColorWheel::OnHSB() {
    Type = EType::HSB;
    RefreshText();
    Refresh();
}

void UIColorWheel::OnRGB() {
    Type = EType::RGB;
    RefreshText();
    Refresh();
}

void UIColorWheel::RefreshText() {
    const glm::vec4 grey(0.5f, 0.5f, 0.5f, 1.0f);
    HSBText->bold = Type == EType::HSB;
    HSBText->color = Type == EType::HSB ? glm::vec4(1.0f) : grey;
    RGBText->bold = Type == EType::RGB;
    RGBText->color = Type == EType::RGB ? glm::vec4(1.0f) : grey;
}

void UIColorWheel::paintSquare(float hue) {
    // Refresh runs on every move, so the 1024 texels are redone just when the hue has changed. The
    // tolerance is far below one degree, which is about 0.0028.
    if (std::fabs(hue - squareHue_) < 1e-5f) return;
    squareHue_ = hue;
    auto& px = square_->RawData();
    for (int y = 0; y < kSquareTex; ++y)
        for (int x = 0; x < kSquareTex; ++x) {
            const Data::Rgb rgb = Data::HsvToRgb(
                {hue, static_cast<float>(x) / (kSquareTex - 1), static_cast<float>(y) / (kSquareTex - 1)});
            std::uint8_t* p = &px[(static_cast<size_t>(y) * kSquareTex + x) * 4];
            p[0] = Byte(rgb.r), p[1] = Byte(rgb.g), p[2] = Byte(rgb.b), p[3] = 255;
        }
    Upload(square_);
}

void UIColorWheel::Refresh() {
    if (!color_) return;
    const Data::Color& c = color_->Color;
    const Data::Hsv hsv = HsvOf(c);
    const float half = RectOf(BkgH->Owner())->Width() * 0.5f;
    // The marker lies in the direction of the hue, at WHEEL_DIST of the ring's half width: hue
    // 0.25 points straight up.
    RectOf(H->Owner())
        ->SetAnchoredPosition(WHEEL_DIST * half * glm::vec2(std::cos(kTwoPi * hsv.h), std::sin(kTwoPi * hsv.h)));
    RectTransform* sq = RectOf(BkgSB->Owner());
    // Offsets from the square's centre: full saturation at zero brightness gives half the width
    // right and half the height down, the lower right corner.
    RectOf(SB->Owner())->SetAnchoredPosition({(hsv.s - 0.5f) * sq->Width(), (hsv.v - 0.5f) * sq->Height()});
    paintSquare(hsv.h);
    CurColor->color = ToVec(c);
    for (UIColorSlider* s : Sliders) {
        // Each slider gets all three channels, because its gradient holds the other two fixed.
        if (Type == EType::HSB) s->Refresh(hsv.h, hsv.s, hsv.v);
        else s->Refresh(c.r, c.g, c.b);
    }
}

float UIColorWheel::sliderAlpha() const {
    // Opaque when the alpha slider is not there yet.
    return Sliders[3] && Sliders[3]->Slider ? Sliders[3]->Slider->Value() : 1.0f;
}

// The reverse of XY2Polar: x is the turn from 0 to 1, y the distance in half widths. For a 280
// wide rectangle centred on (200, 300), (0.25, 1) gives (200, 440).
glm::vec2 UIColorWheel::Polar2XY(glm::vec2 polar, RectTransform* rect) {
    const Engine::UI::UiRect r = rect->WorldRect();
    const glm::vec2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    return centre + polar.y * (r.width * 0.5f) * glm::vec2(std::cos(kTwoPi * polar.x), std::sin(kTwoPi * polar.x));
}

glm::vec2 UIColorWheel::XY2Polar(glm::vec2 coord, RectTransform* rect) {
    const Engine::UI::UiRect r = rect->WorldRect();
    const glm::vec2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    // Both axes are divided by the half width, so the rectangle is taken to be square. The exact
    // centre gives angle 0 and distance 0.
    const glm::vec2 d = (coord - centre) / std::max(r.width * 0.5f, 1e-6f);
    float a = std::atan2(d.y, d.x) / kTwoPi;
    if (a < 0) a += 1.0f;
    return {a, glm::length(d)};
}

bool UIColorWheel::SetH(glm::vec2 pos, bool force) {
    if (!color_) return false;
    const glm::vec2 polar = XY2Polar(pos, RectOf(BkgH->Owner()));
    // Without force a press counts just on the ring itself, from 0.7 to 1 of the radius; a drag
    // passes force and may leave it, since the angle alone sets the hue.
    if (!force && (polar.y < kInner || polar.y > 1.0f)) return false;
    const Data::Hsv hsv = HsvOf(color_->Color);
    // At zero saturation or brightness every hue gives the same RGB, and the next conversion back
    // could not recover it. The small margin lets the ring turn the hue of a grey or black.
    SetRgb(color_->Color,
           Data::HsvToRgb({polar.x, std::clamp(hsv.s, 0.0001f, 0.9999f), std::clamp(hsv.v, 0.0001f, 0.9999f)}));
    color_->Color.a = sliderAlpha();
    return true;
}

bool UIColorWheel::SetSB(glm::vec2 pos, bool force) {
    if (!color_) return false;
    // The complement of SetH's inner bound, so one press cannot set both. The gap between square
    // and ring counts as the square, and the clamps below bring it to the nearest edge.
    if (!force && XY2Polar(pos, RectOf(BkgH->Owner())).y >= kInner) return false;
    const Engine::UI::UiRect r = RectOf(BkgSB->Owner())->WorldRect();
    const float s = std::clamp((pos.x - r.x) / std::max(r.width, 1e-6f), 0.0001f, 1.0f);
    const float v = std::clamp((pos.y - r.y) / std::max(r.height, 1e-6f), 0.0001f, 1.0f);
    SetRgb(color_->Color, Data::HsvToRgb({HsvOf(color_->Color).h, s, v}));
    color_->Color.a = sliderAlpha();
    return true;
}

void UIColorWheel::SetAlpha(float a) {
    if (color_) color_->Color.a = a;
}

void UIColorWheel::SetValue(int mode, float f) {
    if (!color_) return;
    Data::Color& c = color_->Color;
    if (mode == 3) {
        SetAlpha(f);
    } else if (Type == EType::RGB) {
        (mode == 0 ? c.r : mode == 1 ? c.g : c.b) = f;
    } else {
        // Hue 1 is the same red as hue 0 and would come back as 0, throwing the handle to the
        // other end; stopping at 0.9999 keeps it on the right.
        Data::Hsv hsv = HsvOf(c);
        (mode == 0 ? hsv.h : mode == 1 ? hsv.s : hsv.v) = std::clamp(f, 0.0001f, 0.9999f);
        SetRgb(c, Data::HsvToRgb(hsv));
    }
    // Redrawn first, then recorded; SetValue is also what the sliders call while being dragged.
    Refresh();
    ReRender();
}

void WriteColorEdit(const std::shared_ptr<Data::PColor>& color) {
    // The colour must not be null. Without a layer the time is 0.
    const Logic::NodeBase* node = color->Node();
    const float p = node ? node->GetLocalTimeP() : 0.0f;
    // The colour field holds the new colour: setting keys it at the play head when it is keyed.
    auto change = [color, p] { color->Set(p, true); };
    // Existing, not Instance, so that writing a colour does not build a picker. With its edit open
    // the change is one step of that edit; otherwise it is applied as an edit of its own.
    UIColorPicker* picker = UIColorPicker::Existing();
    if (picker && picker->Edit().Open()) picker->Edit().Step(change);
    else ParamEdit::Apply(color, change);
}

void UIColorWheel::ReRender() {
    if (!color_) return;
    // With no project open there is nothing to record, so the page hides itself instead.
    if (!OpenProject::Current().Root) {
        Owner()->SetActive(false);
        return;
    }
    WriteColorEdit(color_);
}

void UIColorWheel::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (e.dragging) return;
    // Both can be tried in turn, since the inner radius lets at most one accept the press.
    SetH(e.position, false);
    SetSB(e.position, false);
    Refresh();
    ReRender();
}

void UIColorWheel::OnBeginDrag(Engine::UI::PointerEventData& e) {
    // The results are kept for the whole drag. The colour is shown here but recorded from the
    // first OnDrag on.
    startOnCircle_ = SetH(e.position, false);
    startOnRect_ = SetSB(e.position, false);
    dragging_ = true;
    Refresh();
}

void UIColorWheel::OnDrag(Engine::UI::PointerEventData& e) {
    // Forced, so the pointer may wander: off the ring it still turns the hue, off the square it
    // holds the nearest edge.
    if (startOnCircle_) SetH(e.position, true);
    if (startOnRect_) SetSB(e.position, true);
    Refresh();
    ReRender();
}

void UIColorWheel::OnEndDrag(Engine::UI::PointerEventData&) { startOnCircle_ = startOnRect_ = dragging_ = false; }

} // namespace Quorvel::UI
