/*
 * Draws one colour range as two one-texel-high strips, a coloured bar and a shading band over it,
 * and turns drags into new range values. Refresh reads the stored vector and rewrites both
 * textures and the handle positions from it, so the parameter is the only source of what is shown.
 * A gesture runs BeginDrag, Drag, EndDrag: the first records the press point and starting range,
 * each Drag computes a fresh value from those through Dragged, and the last closes the edit.
 */
#include "ui/colour/ColorMaskSlider.h"

#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/expr/ColorConversion.h"
#include "ui/colour/ColorMaskEditor.h"
#include "ui/colour/ColourPanelCalls.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using namespace ShellWidgets;
using Engine::UI::Image;
using Engine::UI::RectOf;

namespace {
constexpr int kBarTex = 128, kBandTex = 256;
constexpr float kBar = 36, kHandle = 22;
// Indexed by EType, so the order must follow the enum; entry 0 is also read directly as the hue.
constexpr const char* kKeys[3] = {"_h_range", "_s_range", "_l_range"};

// Clamps before rounding, so values out of range cannot wrap in the byte: 1.2 gives 255, 0.5 gives
// 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

std::shared_ptr<Engine::Texture2D> Strip(int width) {
    auto t = Engine::Texture2D::Create(width, 1, Engine::TextureFormat::RGBA8);
    t->SetFilterMode(Engine::FilterMode::Bilinear);
    t->SetWrapMode(Engine::WrapMode::Clamp);
    return t;
}

// The pixels in RawData are written either way; only the upload is skipped when there is no
// graphics context.
void Upload(const std::shared_ptr<Engine::Texture2D>& t) {
    if (Engine::GfxContext::Current()) t->Apply();
}

Engine::SceneObject* Handle(Engine::SceneObject* parent, const char* name, glm::vec4 colour, ColorMaskSlider* slider,
                            ColorMaskSlider::EPart part) {
    Engine::SceneObject* o = Child(parent, name);
    // Anchored to the band's left edge with a centred pivot, so the anchored x is the distance
    // from that edge, which is what Refresh writes. The grab area is 22 by 52 units around a
    // visible line only 6 wide.
    Place(o, {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kHandle, kBar + 16});
    Img(o, "Hit", glm::vec4(0.0f), true);
    RectOf(o->FindChild("Hit"))->StretchToParent();
    Image* bar = Img(o, "Bar", colour, false);
    Place(bar->Owner(), {0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {6, 0});
    auto* h = o->AddComponent<ColorMaskHandle>();
    h->Slider = slider;
    h->Part = part;
    return o;
}
} // namespace

void ColorMaskSlider::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

ColorMaskSlider* ColorMaskSlider::Build(Engine::SceneObject& root) {
    auto* s = root.AddComponent<ColorMaskSlider>();
    Engine::SceneObject* bar = Child(&root, "HSLBkg");
    Place(bar, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, kBar});
    s->HSLBkg = bar->AddComponent<Engine::UI::RawImage>(); // takes the bar's drags
    Engine::SceneObject* band = Child(bar, "RangeBkg");
    RectOf(band)->StretchToParent();
    s->RangeBkg = band->AddComponent<Engine::UI::RawImage>();
    s->RangeBkg->raycastTarget = false;
    s->RangeHandle = Handle(band, "RangeHandle", {1, 1, 1, 1}, s, EPart::Range);
    s->FeatherHandle = Handle(band, "FeatherHandle", {0.6f, 0.6f, 0.6f, 1}, s, EPart::Feather);
    s->hslTex_ = Strip(kBarTex);
    s->rangeTex_ = Strip(kBandTex);
    s->HSLBkg->texture = s->hslTex_;
    s->RangeBkg->texture = s->rangeTex_;
    return s;
}

void ColorMaskSlider::Init(ColorMaskEditor* panel, EType type) {
    mask_ = panel;
    type_ = type;
}

void ColorMaskSlider::Activate(std::shared_ptr<Data::NData> data) {
    data_ = std::move(data);
    Owner()->SetActive(true);
    Refresh();
}

void ColorMaskSlider::Deactivate() { Owner()->SetActive(false); }

std::shared_ptr<Data::PVector3> ColorMaskSlider::GetMyRange() const {
    return data_ ? data_->Get<Data::PVector3>(kKeys[static_cast<int>(type_)]) : nullptr;
}

// At least 1, because Drag divides by it and the rectangle can have no width before it is laid
// out.
float ColorMaskSlider::barWidth() const { return std::max(RectOf(RangeBkg->Owner())->Width(), 1.0f); }

float ColorMaskSlider::barX(glm::vec2 screen) const {
    // In the bar's own units, as its width: the editor canvas may be scaled to the window.
    glm::vec2 local(screen);
    RectOf(RangeBkg->Owner())->ScreenToLocal(screen, local);
    return local.x;
}

void ColorMaskSlider::Refresh() {
    RefreshCorners();
    auto range = GetMyRange();
    if (!range) return;
    const glm::vec3 v = range->EvalVec3();
    // Centre, half-width and feather, all as fractions of the bar's width.
    const float c = v.x, r = v.y, f = v.z;
    // The bar: hue at full colour, or the chosen hue's saturation or value.
    auto hue = data_->Get<Data::PVector3>(kKeys[0]);
    // data_ cannot be null here, since GetMyRange found a range in it. Without a hue parameter the
    // saturation and lightness bars use hue 0, red.
    const float h = hue ? hue->EvalVec3().x : 0.0f;
    auto& bar = hslTex_->RawData();
    for (int i = 0; i < kBarTex; ++i) {
        // Sampled at the texel's centre: texel 0 of 128 stands for about 0.004, not 0.
        const float x = (i + 0.5f) / kBarTex;
        const Data::Rgb rgb = type_ == EType::H   ? Data::HsvToRgb({x, 1, 1})
                              : type_ == EType::S ? Data::HsvToRgb({h, x, 1})
                                                  : Data::HsvToRgb({h, 1, x});
        std::uint8_t* p = &bar[static_cast<size_t>(i) * 4];
        p[0] = Byte(rgb.r), p[1] = Byte(rgb.g), p[2] = Byte(rgb.b), p[3] = 255;
    }
    Upload(hslTex_);
    // The band: full inside the radius, fading over the feather; the hue band wraps around.
    auto& band = rangeTex_->RawData();
    for (int i = 0; i < kBandTex; ++i) {
        const float x = (i + 0.5f) / kBandTex;
        float d = std::fabs(x - c);
        // The shorter way round the circle: with the centre at 0.95, a texel at 0.05 is 0.1 away,
        // not 0.9.
        if (type_ == EType::H) d = std::min(d, 1.0f - d);
        // With r 0.1 and f 0.2, a distance of 0.2 gives 1 - 0.1 / 0.2 = 0.5, so the shade's alpha
        // below is 0.4. The f > 0 test also keeps a zero feather out of the division.
        const float a = d <= r ? 1.0f : (f > 0 && d <= r + f ? 1.0f - (d - r) / f : 0.0f);
        std::uint8_t* p = &band[static_cast<size_t>(i) * 4];
        // Outside the band the bar is shaded.
        p[0] = p[1] = p[2] = 20, p[3] = Byte(0.8f * (1.0f - a));
    }
    Upload(rangeTex_);
    const float w = barWidth();
    // A centre of 0.7 with r 0.1 and f 0.1 puts the handles at 0.6 and 0.5 of the width. Exactly
    // 0.5 counts as right; Dragged and BeginDrag test the same limit and must agree with this one.
    const bool left = c > 0.5f;
    const float range_x = (left ? c - r : c + r) * w, feather_x = (left ? c - r - f : c + r + f) * w;
    auto place = [](Engine::SceneObject* o, float x) {
        auto* rt = RectOf(o);
        rt->SetAnchoredPosition({x, rt->AnchoredPosition().y});
    };
    place(RangeHandle, range_x);
    place(FeatherHandle, feather_x);
}

// Works from the values at the start of the drag and the whole offset since then, not from the
// last step, so a pointer that overshoots a limit and comes back gives the same value as one that
// never left.
glm::vec3 ColorMaskSlider::Dragged(EPart part, EType type, glm::vec3 start, float d) {
    const float c0 = start.x, r0 = start.y, f0 = start.z;
    glm::vec3 v = start;
    switch (part) {
    case EPart::Bar: v.x = std::clamp(c0 + d, 0.0f, 1.0f); break;
    case EPart::Range:
        // With the handles on the left, moving left widens the band: centre 0.7, r 0.1 and d -0.05
        // give r 0.15.
        if (c0 > 0.5f) d = -d;
        // The radius may reach the farther end of the bar: up to 0.7 for a centre of 0.3.
        v.y = std::clamp(r0 + d, 0.0f, std::max(c0, 1.0f - c0));
        // The hue band covers at most the whole circle.
        if (type == EType::H && v.y + f0 > 0.5f) v.y = std::max(0.5f - f0, 0.0f);
        break;
    case EPart::Feather:
        if (c0 > 0.5f) d = -d;
        // The 0 keeps the upper limit from falling below the lower one, which std::clamp does not
        // allow. Moving the centre leaves the radius alone, so a centre of 0.5 can meet a radius
        // of 0.8, where both differences are -0.3.
        v.z = std::clamp(f0 + d, 0.0f, std::max({c0 - r0, 1.0f - c0 - r0, 0.0f}));
        if (type == EType::H && r0 + v.z > 0.5f) v.z = std::max(0.5f - r0, 0.0f);
        break;
    }
    return v;
}

void ColorMaskSlider::BeginDrag(EPart part, Engine::UI::PointerEventData& e) {
    auto range = GetMyRange();
    if (!range) return;
    dragging_ = true;
    // Without a feather both handles sit in one place: a drag into the band takes the range, one
    // away from it the feather, so that either stays reachable.
    if (part != EPart::Bar &&
        std::fabs(RectOf(RangeHandle)->AnchoredPosition().x - RectOf(FeatherHandle)->AnchoredPosition().x) < 1.0f) {
        const bool handlesLeft = range->EvalVec3().x > 0.5f;
        // Only the sign is used, so plain screen positions do without the conversion of barX.
        const float move = e.position.x - e.pressPosition.x;
        part = (handlesLeft ? move > 0 : move < 0) ? EPart::Range : EPart::Feather;
    }
    // Kept for the whole gesture, since the choice above can differ from the part that was
    // grabbed; Drag uses this one and ignores its own argument.
    dragPart_ = part;
    startMovePos_ = barX(e.pressPosition); // the band follows the pointer from where it was pressed
    startRange_ = range->EvalVec3();
    edit_.Begin(range);
}

void ColorMaskSlider::Drag(EPart, Engine::UI::PointerEventData& e) {
    auto range = GetMyRange();
    if (!range || !dragging_) return;
    const EPart part = dragPart_;
    const glm::vec3 v = Dragged(part, type_, startRange_, (barX(e.position) - startMovePos_) / barWidth());
    edit_.Step([range, v] { range->Set(v); });
    // The feather handle's move can change what the other sliders show of the band.
    if (part == EPart::Feather && mask_) mask_->Refresh();
    else Refresh();
    ColourPanelCalls::RefreshRow(mask_);
}

// BeginDrag sets the flag only when it finds a range, so a gesture that never opened an edit does
// not close one here.
void ColorMaskSlider::EndDrag(EPart) {
    if (!dragging_) return;
    dragging_ = false;
    edit_.End();
}

void ColorMaskHandle::Awake() {
    ComposePressDrag(this);
    Engine::Behaviour::Awake();
}

} // namespace Quorvel::UI
