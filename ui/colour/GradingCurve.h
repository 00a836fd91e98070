#pragma once
// A grading curve of the colour-grading prop: an RGB or channel curve, or one of the six
// hue, saturation and lightness curves that start flat at half height; at least one point stays.
#include "ui/colour/ToneCurve.h"

#include <string>

namespace Quorvel::UI {

class GradingCurve : public ToneCurve {
public:
    enum class EType { RGB = 0, R = 1, G = 2, B = 3, HH = 4, HS = 5, HL = 6, SS = 7, LS = 8, SL = 9 };
    EType Type = EType::HH;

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
};

} // namespace Quorvel::UI
