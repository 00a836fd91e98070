#pragma once
// One channel's tone curve of the RGB-curves panel: the master curve or the red, green or blue one.
#include "ui/colour/ToneCurve.h"

namespace Quorvel::UI {

class ColorCurve : public ToneCurve {
public:
    enum class EType { R = 0, G = 1, B = 2, RGB = 3 };
    EType Type = EType::RGB;

    std::shared_ptr<Data::PList> Points() const override;
    glm::vec4 LineColour() const override;
};

} // namespace Quorvel::UI
