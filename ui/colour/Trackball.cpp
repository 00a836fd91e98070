/*
 * Turns a pointer drag on a hue and saturation disc, plus a slider, into one stored colour and
 * shows the channel values that follow from it. Activate binds the data, and each later call looks
 * the colour up again through MyColor and gives up when there is none. Drags and the slider write
 * to that colour, and Refresh reads it back to place the handle, the slider and the text. A drag
 * runs begin, step, end over a single edit.
 */
#include "ui/colour/Trackball.h"

#include "engine/gpu/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "model/nodes/Node.h"
#include "model/params/NData.h"
#include "model/params/NodeBase.h"
#include "model/params/PColor.h"
#include "model/params/expr/ColorConversion.h"
#include "ops/EditorHooks.h"
#include "ui/colour/ColourPanelCalls.h"
#include "ui/colour/ColourPanelParts.h"
#include "ui/kit/UIpropEditor.h"
#include "ui/props/ParamEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace Quorvel::UI {

using Engine::UI::RectOf;

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr int kDisc = 128;

// The wheel disc: hue by angle (0 up, counter-clockwise) at the wheel's saturation by radius.
std::shared_ptr<Engine::Texture2D> MakeDisc() {
    return ColourPanelParts::Disc(kDisc, [](float dx, float dy) {
        const auto [h, s] = Trackball::GetWheelHueSaturation(dx, dy, 1.0f);
        const Data::Rgb rgb = Data::HsvToRgb({h, s * 0.8f, 0.75f});
        return glm::vec3(rgb.r, rgb.g, rgb.b);
    });
}

// The weights add up to 1, so a grey has its own channel value as luma and subtracting it leaves
// no tint.
float Luma(glm::vec3 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
// Maps alpha 0 to 1 onto -1 to 1, with 0.5 giving 0.
float Offset(const glm::vec4& c) { return (c.a - 0.5f) * 2.0f; }
} // namespace

// Adds the offset to the colour's difference from its own luma. Pure red at alpha 0.5 gives about
// (0.79, -0.21, -0.21), while white at 0.5 gives zero in all channels.
glm::vec3 Trackball::ColorToLift(const glm::vec4& c) {
    const glm::vec3 rgb(c);
    return glm::vec3(Offset(c)) + rgb - Luma(rgb);
}

glm::vec3 Trackball::ColorToGain(const glm::vec4& c) { return ColorToLift(c) + 1.0f; }

glm::vec3 Trackball::ColorToInverseGamma(const glm::vec4& c) {
    const glm::vec3 g = ColorToGain(c);
    // The floor prevents a division by zero or a negative result: white at alpha 0 has gain 0 and
    // yields 1000.
    return 1.0f / glm::max(g, glm::vec3(0.001f));
}

std::pair<float, float> Trackball::GetWheelHueSaturation(float x, float y, float radius) {
    const float dx = x / radius, dy = y / radius;
    // The arguments are x then y, so the angle starts at up and grows clockwise; the subtraction
    // below reverses the direction. A point on the left gives -90 degrees, wrapped to 270, so hue
    // 1 - 0.75 = 0.25.
    const float angle = std::atan2(dx, dy);
    const float hue = 1.0f - (angle > 0 ? angle : angle + kTwoPi) / kTwoPi;
    // A tiny positive angle can round to hue 1, which is folded to 0. Saturation stops at 1 for
    // points beyond the rim.
    return {hue >= 1.0f ? 0.0f : hue, std::min(std::sqrt(dx * dx + dy * dy), 1.0f)};
}

// Finds the colour in either of two layouts: inside the "_colorwheels" list when the data has one,
// otherwise directly by its own name. Both tables are indexed by Mode, so they must keep the order
// of EMode.
std::shared_ptr<Data::PColor> Trackball::MyColor() const {
    if (!data_) return nullptr;
    static const char* lists[3] = {"_colorwheels/_cclift", "_colorwheels/_ccgamma", "_colorwheels/_ccgain"};
    static const char* own[3] = {"_lift", "_gamma", "_gain"};
    const auto i = static_cast<size_t>(Mode);
    return data_->Params.contains("_colorwheels") ? data_->Get<Data::PColor>(lists[i])
                                                  : data_->Get<Data::PColor>(own[i]);
}

void Trackball::Activate(UIpropEditor* editor, std::shared_ptr<Data::NData> data) {
    editor_ = editor;
    data_ = std::move(data);
    RefreshCorners();
    Owner()->SetActive(true);
    if (Point) Point->Owner()->SetActive(true);
    // Built on the first activation only, then kept for later ones.
    if (!disc_) {
        disc_ = MakeDisc();
        if (Bkg) Bkg->texture = disc_;
    }
    auto color = MyColor();
    float alpha = color ? color->EvalColor().a : 0.5f;
    // An alpha within 0.01 of neutral snaps to exactly 0.5, for example 0.495.
    if (color && std::fabs(alpha - 0.5f) < 0.01f) {
        alpha = 0.5f;
        color->Color.a = alpha;
    }
    if (Slider) Slider->Activate([this](float v) { onSlider(v); }, alpha);
    Refresh();
}

// A colour without keys stays unkeyed. Callers assign Color first, because only the time is passed
// on here; without a node that time is 0.
void Trackball::keyIfAnimated(Data::PColor& color) const {
    if (color.KeyFrames.empty()) return;
    const Logic::NodeBase* node = color.Node();
    color.AddKeyFrame(node ? node->GetLocalTimeP() : 0.0f);
}

void Trackball::onSlider(float v) {
    auto color = MyColor();
    if (!color) return;
    // The offset is written straight into the colour: no undo entry.
    Data::Color c = color->EvalColor();
    c.a = std::clamp(v, 0.0f, 1.0f);
    color->Color = c;
    keyIfAnimated(*color);
    if (ColourPanelCalls::IsMINI()) Refresh();
    else ColourPanelCalls::RefreshRow(editor_);
    if (auto* node = color->Layer()) node->Draw(-1, true);
    ColourPanelCalls::RefreshTool();
}

void Trackball::setHandle(glm::vec2 p) {
    handle_ = p;
    if (Point) PlaceAtScreen(RectOf(Point->Owner()), p);
}

void Trackball::Refresh() {
    RefreshCorners();
    auto color = MyColor();
    if (!color) return;
    const Data::Color c = color->EvalColor(true);
    const Data::Hsv hsv = Data::RgbToHsv({c.r, c.g, c.b});
    // The inverse of GetWheelHueSaturation: hue 0.25 points left, at a distance of saturation
    // times the radius. Brightness has no influence on the place.
    setHandle(Center() + hsv.s * Radius() * glm::vec2(-std::sin(kTwoPi * hsv.h), std::cos(kTwoPi * hsv.h)));
    // Set without notifying, since onSlider can itself call Refresh and would be entered again.
    if (Slider && Slider->Slider) Slider->Slider->SetValueWithoutNotify(c.a);
    if (Display) Display->SetText(DisplayText());
}

std::string Trackball::DisplayText() const {
    auto color = MyColor();
    if (!color) return {};
    const Data::Color k = color->EvalColor(true);
    const glm::vec4 c(k.r, k.g, k.b, k.a);
    const glm::vec3 v = Mode == EMode::Lift    ? ColorToLift(c)
                        : Mode == EMode::Gamma ? ColorToInverseGamma(c)
                                               : ColorToGain(c);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f  %.2f  %.2f", double(v.x), double(v.y), double(v.z));
    return text;
}

void Trackball::OnReset() {
    auto color = MyColor();
    if (!color) return;
    ParamEdit::Apply(color, [color] { color->Reset(); });
}

void Trackball::OnBeginDrag(Engine::UI::PointerEventData&) {
    auto color = MyColor();
    if (!color) return;
    // Set only once a colour is found, so steps and the end of a drag act only on an edit that was
    // begun.
    dragging_ = true;
    edit_.Begin(color);
    RefreshCorners();
}

void Trackball::OnDrag(Engine::UI::PointerEventData& e) {
    auto color = MyColor();
    if (!color || !dragging_) return;
    edit_.Step([this, color, delta = e.delta] {
        // Moves relative to the last handle place, not to the pointer: 100 units of motion shift
        // it by 30.
        setHandle(handle_ + delta * kFollow);
        const glm::vec2 d = handle_ - Center();
        const auto [hue, saturation] = GetWheelHueSaturation(d.x, d.y, Radius());
        // Brightness is fixed at 1, so the centre stores white, which the conversions treat as no
        // tint.
        const Data::Rgb rgb = Data::HsvToRgb({hue, saturation, 1.0f});
        Data::Color c = color->EvalColor();
        c.r = std::clamp(rgb.r, 0.0f, 1.0f), c.g = std::clamp(rgb.g, 0.0f, 1.0f);
        c.b = std::clamp(rgb.b, 0.0f, 1.0f), c.a = std::clamp(c.a, 0.0f, 1.0f);
        color->Color = c;
        keyIfAnimated(*color);
        if (ColourPanelCalls::IsMINI()) Refresh();
    });
    // The row's refresh puts the handle back on the stored colour (never outside the disc).
    ColourPanelCalls::RefreshRow(editor_);
    ColourPanelCalls::RefreshTool();
}

void Trackball::OnEndDrag(Engine::UI::PointerEventData&) {
    // The colour is not looked up here, so a begun edit is closed even if the colour is gone by
    // now.
    if (!dragging_) return;
    dragging_ = false;
    edit_.End();
}

} // namespace Quorvel::UI
