/*
 * Turns an "_editor" option into a curve type, and the type into what the ToneCurve base works
 * with: the parameter list, the line colour, the hardness and the strip of input colours under the
 * plot. Activate stores Type before anything else, since Points, LineColour and the strip are
 * looked up through it. Hardness differs in going by the option held in the data.
 */
#include "ui/colour/GradingCurve.h"

#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Texture.h"
#include "engine/ui/Image.h"
#include "model/params/GroupParam.h"
#include "model/params/expr/ColorConversion.h"
#include "model/params/NData.h"
#include "model/params/PEnum.h"
#include "model/params/PList.h"
#include "props/colour/ColourCurveProp.h"
#include "ui/props/ParamEdit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace Quorvel::UI {

namespace {
struct Row {
    const char* option;
    const char* name;
};
// The rows stand in the order of EType, because TypeOf casts a row's index to the type while
// OptionOf and NameOf index the table by the type: row 5 is "_HSCurve", EType::HS and "hs".
constexpr std::array<Row, 10> kTypes{{{"_RGBCurve", "rgb"},
                                      {"_RCurve", "r"},
                                      {"_GCurve", "g"},
                                      {"_BCurve", "b"},
                                      {"_HHCurve", "hh"},
                                      {"_HSCurve", "hs"},
                                      {"_HLCurve", "hl"},
                                      {"_SSCurve", "ss"},
                                      {"_LSCurve", "ls"},
                                      {"_SLCurve", "sl"}}};
} // namespace

GradingCurve::EType GradingCurve::TypeOf(const std::string& option) {
    for (size_t i = 0; i < kTypes.size(); ++i)
        if (option == kTypes[i].option) return static_cast<EType>(i);
    return EType::HH;
}

std::string GradingCurve::OptionOf(EType type) { return kTypes[static_cast<size_t>(type)].option; }
std::string GradingCurve::NameOf(EType type) { return kTypes[static_cast<size_t>(type)].name; }

GradingCurve::EAxis GradingCurve::AxisOf(EType type) {
    switch (type) {
    case EType::HH:
    case EType::HS:
    case EType::HL: return EAxis::Hue;
    case EType::SS:
    case EType::SL: return EAxis::Saturation;
    default: return EAxis::Level; // the tone curves and lightness in
    }
}

void GradingCurve::showAxis() {
    if (!Bkg) return;
    // The strip is painted once and reused until the type changes. The null test matters on the
    // first call, as axisType_ starts out as HH and would pass for an HH strip already made.
    if (!axis_ || axisType_ != Type) {
        constexpr int n = 256;
        axis_ = Engine::Texture2D::Create(n, 1);
        const glm::vec4 tint = LineColour();
        for (int x = 0; x < n; ++x) {
            const float t = static_cast<float>(x) / (n - 1);
            // A level strip runs from black to the line colour: on the R curve texel 51 has t =
            // 0.2 and gets a red of 51. The other two axes replace this colour below.
            Data::Rgb c{t * tint.r, t * tint.g, t * tint.b};
            if (AxisOf(Type) == EAxis::Hue) c = Data::HsvToRgb({t, 0.85f, 0.85f});
            else if (AxisOf(Type) == EAxis::Saturation) c = Data::HsvToRgb({0.0f, t, 0.85f});
            const auto byte = [](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            const std::uint8_t px[4] = {byte(c.r), byte(c.g), byte(c.b), 255};
            axis_->SetPixel32(x, 0, px);
        }
        if (Engine::GfxContext::Current()) axis_->Apply();
        axisType_ = Type;
    }
    Bkg->texture = axis_;
}

void GradingCurve::Activate(UIpropEditor* editor, std::shared_ptr<Data::NData> data, EType type) {
    Type = type;
    showAxis();
    ToneCurve::Activate(editor, std::move(data));
}

std::shared_ptr<Data::PList> GradingCurve::Points() const {
    return data_ ? data_->Get<Data::PList>("_curve_points_" + NameOf(Type)) : nullptr;
}

glm::vec4 GradingCurve::LineColour() const {
    switch (Type) {
    case EType::R: return {1, 0, 0, 1};
    case EType::G: return {0, 1, 0, 1};
    case EType::B: return {0, 0, 1, 1};
    default: return {1, 1, 1, 1};
    }
}

float GradingCurve::Hardness() const {
    auto editor = data_ ? data_->Get<Data::PEnum>("_editor") : nullptr;
    // Types 0 to 3, the RGB and channel curves, give 3 and the rest 15; with no option to read the
    // result is 15 as well.
    return editor && static_cast<int>(TypeOf(editor->GetEnumStr())) <= static_cast<int>(EType::B) ? 3.0f : 15.0f;
}

void GradingCurve::OnReset() {
    auto points = Points();
    if (!points) return;
    // A tone curve restarts as the diagonal from (0, 0) to (1, 1), the other types as the flat
    // line from (0, 0.5) to (1, 0.5).
    const float y = channelCurve() ? 0.0f : 0.5f;
    ParamEdit::Apply(points, [this, points, y] {
        points->List.clear();
        points->Add(Data::ColourCurveProp::MakeUnitPoint("point1", {0, y}, data_.get()));
        points->Add(Data::ColourCurveProp::MakeUnitPoint("point2", {1, channelCurve() ? 1.0f : 0.5f}, data_.get()));
    });
    ResetCurve();
}

} // namespace Quorvel::UI
