#pragma once
// The conversions of OPNodeConvert that this build can make. Path: the layer's picture as it is
// drawn now, traced into outlines (text becomes its characters), one polygon shape layer per
// outer outline. The saber strokes, 3D and audio-spectrum conversions wait for their props.
#include "ops/OPNodeConvert.h"

#include <map>

namespace Quorvel::Ops {

class LayerConverters {
public:
    static std::map<EConvertType, OPNodeConvert::Converter> Defaults();
    // Shapes of the traced outlines of `source`'s render target; none when it has no picture.
    static std::vector<NodePtr> ToShapes(Logic::Node& source);
};

} // namespace Quorvel::Ops
