#pragma once
// The layer conversions this build can make, registered with OPNodeConvert by the props. Path:
// the layer's picture as it is drawn now, traced into outlines (text becomes its characters), one
// polygon shape layer per outer outline. The saber strokes, 3D and audio-spectrum conversions wait for their props.
#include "ops/OPNodeConvert.h"

#include <map>

namespace Quorvel::Shapes {

class LayerConverters {
public:
    static std::map<Ops::EConvertType, Ops::OPNodeConvert::Converter> Defaults();
    // Shapes of the traced outlines of `source`'s render target; none when it has no picture.
    static std::vector<Ops::NodePtr> ToShapes(Logic::Node& source);
};

} // namespace Quorvel::Shapes
