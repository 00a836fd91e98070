#pragma once
// A grading curve of the colour-grading prop: an RGB or channel curve, or one of the six
// hue, saturation and lightness curves that start flat at half height; at least one point stays.
#include "ui/colour/ToneCurve.h"

#include <memory>
#include <string>

namespace Engine {
class Texture2D;
}
namespace Engine::UI {
class RawImage;
}

namespace Quorvel::UI {

class GradingCurve : public ToneCurve {
public:
    enum class EType { RGB = 0, R = 1, G = 2, B = 3, HH = 4, HS = 5, HL = 6, SS = 7, LS = 8, SL = 9 };
    EType Type = EType::HH;
    // The strip under the curve showing its input: the hues, the saturations or the levels.
    Engine::UI::RawImage* Bkg = nullptr;
    enum class EAxis { Level = 0, Hue = 1, Saturation = 2 };
    static EAxis AxisOf(EType type);

    // The type an "_editor" option names (HH for any other text), and back.
    static EType TypeOf(const std::string& option);
    static std::string OptionOf(EType type);
    static std::string NameOf(EType type); // "rgb", "hh", ...

    void Activate(UIpropEditor* editor, std::shared_ptr<Data::NData> data, EType type);
    // One undo step back to the type's two starting points.
    void OnReset();

    std::shared_ptr<Data::PList> Points() const override;
    glm::vec4 LineColour() const override;
    glm::vec4 HandleColour() const override { return {1, 1, 1, 1}; }
    float Hardness() const override;
    size_t MinPoints() const override { return 1; }

private:
    bool channelCurve() const { return static_cast<int>(Type) <= static_cast<int>(EType::B); }
    void showAxis();
    std::shared_ptr<Engine::Texture2D> axis_;
    EType axisType_ = EType::HH;
};

} // namespace Quorvel::UI
