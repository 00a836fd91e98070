#include "ui/colour/ColorCurve.h"

#include "model/params/PList.h"
#include "props/colour/DataColorCurve.h"

namespace Quorvel::UI {

std::shared_ptr<Data::PList> ColorCurve::Points() const {
    if (!data_) return nullptr;
    // The prop lists the master curve first, then red, green and blue.
    const int list = Type == EType::RGB ? 0 : static_cast<int>(Type) + 1;
    return data_->Get<Data::PList>(Data::DataColorCurve::kCurves[list]);
}

glm::vec4 ColorCurve::LineColour() const {
    switch (Type) {
    case EType::R: return {1, 0, 0, 1};
    case EType::G: return {0, 1, 0, 1};
    case EType::B: return {0, 0, 1, 1};
    default: return {1, 1, 1, 1};
    }
}

} // namespace Quorvel::UI
