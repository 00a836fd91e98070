/*
 * Draws and runs one channel of a colour as a gradient track with a handle and a number that can
 * be typed over. The wheel supplies a setter and a getter through Activate; a moved handle or a
 * typed number goes out through the setter, and the wheel answers with Refresh, which repaints the
 * gradient, handle, letter and number. Refresh moves the handle without notifying, which keeps
 * that round trip from looping. Shown and typed numbers share one factor, ShownScale, so a number
 * typed back unchanged lands on the value it stands for, to within rounding.
 */
#include "ui/props/UIColorSlider.h"

#include "ui/kit/PressDrag.h"

#include "core/Dispatcher.h"
#include "core/Env.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiControls.h"
#include "model/params/PColor.h"
#include "model/params/expr/ColorConversion.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/props/UIColorWheel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Quorvel::UI {

using namespace ShellWidgets;
using Engine::UI::Label;
using Engine::UI::RectOf;

namespace {
constexpr int kGradient = 64;

// The clamp keeps the index inside the four letters; modes 2 and 3 read B and A in both types.
std::string Letter(int mode, UIColorWheel::EType type) {
    static constexpr const char* kHsb = "HSBA";
    static constexpr const char* kRgb = "RGBA";
    const int i = std::clamp(mode, 0, 3);
    return std::string(1, type == UIColorWheel::EType::HSB ? kHsb[i] : kRgb[i]);
}

// Clamped before the cast, which would otherwise wrap: 1.2 gives 255, and 0.5 gives 127.5, rounded
// to 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
} // namespace

UIColorSlider* UIColorSlider::Create(Engine::SceneObject* parent, const std::string& name) {
    Engine::SceneObject* o = Child(parent, name);
    auto* s = o->AddComponent<UIColorSlider>();
    s->Label = Caption(o, "Label", kSmall, Engine::UI::HAlign::Center);
    Place(s->Label->Owner(), {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {36, 0});
    Engine::SceneObject* track = Child(o, "Track");
    Place(track, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The insets clear the neighbours: 44 on the left for the 36 wide letter, 84 on the right for
    // the 72 wide number and its 6 unit margin.
    RectOf(track)->SetOffsetMin({44, 10});
    RectOf(track)->SetOffsetMax({-84, -10});
    s->Bkg = track->AddComponent<Engine::UI::RawImage>();
    s->Bkg->raycastTarget = false;
    s->Slider = Engine::UI::UiControls::CreateSlider(track, "Slider", 0.0f, 1.0f);
    RectOf(s->Slider->Owner())->StretchToParent({0, -6}, {0, 6});
    // The gradient is the track: the slider shows only its handle.
    for (const char* part : {"Background", "Fill Area"})
        if (Engine::SceneObject* p = s->Slider->Owner()->FindChild(part)) p->SetActive(false);
    s->Slider->onValueChanged.AddListener([s](float v) { s->OnValueChanged(v); });
    Engine::SceneObject* number = Child(o, "Number");
    Place(number, {1, 0}, {1, 1}, {1, 0.5f}, {-6, 0}, {72, 0});
    Img(number, "Hit", glm::vec4(0.06f, 0.07f, 0.09f, 0.6f), true);
    RectOf(number->FindChild("Hit"))->StretchToParent({0, 6}, {0, -6});
    number->AddComponent<Engine::UI::Button>()->onClick.AddListener([s] { s->OnClickInputField(); });
    s->Info = Caption(number, "Info", kSmall, Engine::UI::HAlign::Center);
    RectOf(s->Info->Owner())->StretchToParent();
    s->InputField = Typing(number, &s->InputBkg);
    s->InputField->contentType = Engine::UI::InputField::ContentType::IntegerNumber;
    // The tab hook takes the same way in as a tap, so the field starts from the number shown.
    s->InputField->openForTab = [s] { s->OnClickInputField(); };
    s->InputField->tabScope = s->Owner();
    s->InputField->onEndEdit.AddListener([s](const std::string& t) {
        // Closing the field can end the edit too; the flag keeps hideInput from applying the text
        // or re-entering OnSet.
        if (!s->closingInput_) s->OnSet(t);
    });
    // Refresh writes into this texture without a null check, so it has to exist before the wheel's
    // first Refresh.
    s->matInstance_ = Engine::Texture2D::Create(kGradient, 1, Engine::TextureFormat::RGBA8);
    s->Bkg->texture = s->matInstance_;
    return s;
}

void UIColorSlider::OnDestroy() { matInstance_.reset(); }

void UIColorSlider::Activate(int mode, UIColorWheel* wheel, const std::shared_ptr<Data::PColor>& color,
                             std::function<void(float)> setter, std::function<float()> getter) {
    mode_ = mode;
    wheel_ = wheel;
    pcolor_ = color;
    setter_ = std::move(setter);
    getter_ = std::move(getter);
    // Placed without notifying, so that opening the wheel does not write to the colour.
    if (Slider && getter_) Slider->SetValueWithoutNotify(getter_());
}

void UIColorSlider::OnValueChanged(float p) {
    if (setter_) setter_(p);
}

float UIColorSlider::ShownScale() const {
    // Alpha is tested first and so is a percentage in both types. A value of 0.5 shows as 180 for
    // hue, 50 for saturation, 128 for red and 50 for alpha.
    if (mode_ == 3) return 100.0f;
    if (wheel_ && wheel_->Type == UIColorWheel::EType::RGB) return 255.0f;
    return mode_ == 0 ? 360.0f : 100.0f;
}

void UIColorSlider::Refresh(float p1, float p2, float p3) {
    const UIColorWheel::EType type = wheel_ ? wheel_->Type : UIColorWheel::EType::HSB;
    // The three arguments carry no alpha, so mode 3 asks the getter, or takes 1 without one.
    const float value = mode_ == 3 ? (getter_ ? getter_() : 1.0f) : (mode_ == 0 ? p1 : mode_ == 1 ? p2 : p3);
    // The channel across the track, the other two held.
    auto& px = matInstance_->RawData();
    for (int i = 0; i < kGradient; ++i) {
        // Dividing by 63 puts the first texel at exactly 0 and the last at exactly 1.
        const float t = static_cast<float>(i) / (kGradient - 1);
        float c[3] = {p1, p2, p3};
        float alpha = 1.0f;
        if (mode_ < 3) c[mode_] = t;
        else alpha = t;
        Data::Rgb rgb{c[0], c[1], c[2]};
        if (type == UIColorWheel::EType::HSB) rgb = Data::HsvToRgb({c[0], c[1], c[2]});
        // The alpha track is opaque and fades to black instead: a red of 0.8 is drawn as 0.4 at
        // the middle.
        if (mode_ == 3) rgb = {rgb.r * alpha, rgb.g * alpha, rgb.b * alpha};
        std::uint8_t* p = &px[static_cast<size_t>(i) * 4];
        p[0] = Byte(rgb.r), p[1] = Byte(rgb.g), p[2] = Byte(rgb.b), p[3] = 255;
    }
    // Without a graphics context the pixels are still filled, but not uploaded.
    if (Engine::GfxContext::Current()) matInstance_->Apply();
    if (Slider) Slider->SetValueWithoutNotify(value);
    if (Label) Label->SetText(Letter(mode_, type));
    if (Info) Info->SetText(std::to_string(static_cast<int>(std::lround(value * ShownScale()))));
}

void UIColorSlider::OnClickInputField() {
    if (!InputField || !Info) return;
    if (InputBkg) InputBkg->Owner()->SetActive(true);
    InputField->Owner()->SetActive(true);
    InputField->SetTextWithoutNotify(Info->Text());
    InputField->ActivateInputField();
    // With the old number selected, the first key typed replaces it.
    InputField->SelectAll();
}

void UIColorSlider::OnSet(const std::string& text) {
    // Not a whole number: 0.
    int typed = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars stops at the first character that is no digit, so the end is checked as well:
    // "12a" would otherwise pass as 12.
    if (auto [end, ec] = std::from_chars(b, e, typed); ec != std::errc() || end != e) typed = 0;
    // Typed units go back to the 0 to 1 range: 90 on the hue slider is 90 / 360 = 0.25.
    if (setter_) setter_(static_cast<float>(typed) / ShownScale());
    hideInput();
    if (wheel_) {
        wheel_->Refresh();
        wheel_->ReRender();
    }
}

void UIColorSlider::hideInput() {
    closingInput_ = true;
    if (InputField) {
        InputField->DeactivateInputField();
        InputField->Owner()->SetActive(false);
    }
    if (InputBkg) InputBkg->Owner()->SetActive(false);
    closingInput_ = false;
}

void UIColorSlider::Update() {
    // Asked before the early return, so that wasDown_ follows the pointer while the field is
    // hidden and an old press is not taken for a new one.
    const auto at = PressDrag::FreshPress(wasDown_);
    // A press outside the typing field hides it without applying.
    if (!at || !InputField || !InputField->Owner()->ActiveSelf() || !InputBkg) return;
    if (PressDrag::Outside(InputBkg->Owner(), *at)) hideInput();
}

} // namespace Quorvel::UI
