/*
 * Ties one tone's wheel to its two parameters, a colour and a range, looked up by name in the
 * prop's data at each use. Activate has to come first, as it supplies the data and the editor;
 * Refresh then moves the handle and slider to the stored values. A drag goes the other way, from
 * screen position to polar value to parameter, inside one edit.
 */
#include "ui/colour/HSLAdjust.h"

#include "engine/gpu/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PFloat.h"
#include "model/params/expr/ColorConversion.h"
#include "ui/colour/ColourPanelCalls.h"
#include "ui/colour/ColourPanelParts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quorvel::UI {

using Engine::UI::RectOf;

namespace {
constexpr int kDisc = 128;
// Indexed by EMode, so the order must match it: Middle (1) with "_range" gives "_midtone/_range".
const char* kTones[3] = {"_shadow", "_midtone", "_highlight"};

// Hue by angle (counter-clockwise from the right), saturation by radius.
std::shared_ptr<Engine::Texture2D> MakeDisc() {
    return ColourPanelParts::Disc(kDisc, [](float dx, float dy) {
        const float a = ColourPanelParts::HueAt(dx, dy);
        // Drawn paler than the value it stands for: half way out the saturation is 0.5, but the
        // disc shows 0.425.
        const Data::Rgb rgb = Data::HsvToRgb({a, std::min(std::sqrt(dx * dx + dy * dy), 1.0f) * 0.85f, 0.8f});
        return glm::vec3(rgb.r, rgb.g, rgb.b);
    });
}

std::string Key(HSLAdjust::EMode mode, const char* part) {
    return std::string(kTones[static_cast<int>(mode)]) + "/" + part;
}
} // namespace

std::shared_ptr<Data::PVector2> HSLAdjust::Colour() const {
    return data_ ? data_->Get<Data::PVector2>(Key(Mode, "_color")) : nullptr;
}

std::shared_ptr<Data::PFloat> HSLAdjust::Range() const {
    return data_ ? data_->Get<Data::PFloat>(Key(Mode, "_range")) : nullptr;
}

void HSLAdjust::Activate(UIpropEditor* editor, std::shared_ptr<Data::NData> data) {
    editor_ = editor;
    data_ = std::move(data);
    RefreshCorners();
    Owner()->SetActive(true);
    if (!disc_) {
        disc_ = MakeDisc();
        if (Bkg) Bkg->texture = disc_;
    }
    if (Point) {
        Point->Owner()->SetActive(true);
        // A starting place at the low corner of the value range, kept if there is no colour for
        // Refresh to read.
        PlaceAtScreen(RectOf(Point->Owner()), XY2Polar(BL()));
    }
    auto range = Range();
    if (Slider) Slider->Activate([this](float v) { onSlider(v); }, range ? range->Eval() : 0.8f);
    Refresh();
}

void HSLAdjust::onSlider(float v) {
    auto range = Range();
    if (!range) return;
    // The range is written directly, keyed at the play head when it is animated.
    range->Set(std::clamp(v, kMinRange, kMaxRange), true);
    ColourPanelCalls::RefreshRow(editor_);
    if (auto* node = range->Layer()) node->Draw(-1, true);
    ColourPanelCalls::RefreshTool();
}

void HSLAdjust::Refresh() {
    RefreshCorners();
    auto colour = Colour();
    if (!colour) return;
    if (Point) PlaceAtScreen(RectOf(Point->Owner()), XY2Polar(DeNormalize(colour->EvalVec2())));
    // Set without notifying, or the refresh would come back through onSlider and write the
    // parameter again.
    if (auto range = Range(); range && Slider && Slider->Slider) Slider->Slider->SetValueWithoutNotify(range->Eval());
}

void HSLAdjust::OnBeginDrag(Engine::UI::PointerEventData&) {
    auto colour = Colour();
    // Without a colour dragging_ stays false, so the rest of the gesture is ignored and no edit is
    // left open.
    if (!colour) return;
    dragging_ = true;
    edit_.Begin(colour);
}

void HSLAdjust::OnDrag(Engine::UI::PointerEventData& e) {
    auto colour = Colour();
    if (!colour || !dragging_) return;
    // The corners are read again at each move, since the conversion below depends on where the
    // disc now lies.
    RefreshCorners();
    glm::vec2 p = Polar2XY(e.position);
    p.y = std::clamp(p.y, BL().y, TL().y); // the saturation never exceeds 1
    const glm::vec2 value = Normalize(p);
    edit_.Step([colour, value] { colour->Set(value, true); });
    // Nothing above moves the handle; it follows the stored value through this refresh.
    if (ColourPanelCalls::IsMINI()) Refresh();
    else ColourPanelCalls::RefreshRow(editor_);
    ColourPanelCalls::RefreshTool();
}

void HSLAdjust::OnEndDrag(Engine::UI::PointerEventData&) {
    if (!dragging_) return;
    dragging_ = false;
    edit_.End();
}

} // namespace Quorvel::UI
