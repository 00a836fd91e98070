#pragma once
// The layer conversions this build can make, registered with OPNodeConvert by the props. Both
// trace the layer's picture as it is drawn now into outlines (text becomes its characters). Path:
// one polygon shape layer per outer outline. Saber: one saber layer per outline, holes included,
// its stroke along the traced curve.
#include "ops/OPNodeConvert.h"
#include "props/mesh/QVBpath.h"

#include <map>

namespace Quorvel::Shapes {

class LayerConverters {
public:
    static std::map<Ops::EConvertType, Ops::OPNodeConvert::Converter> Defaults();
    // Shapes of the traced outlines of `source`'s render target; none when it has no picture.
    static std::vector<Ops::NodePtr> ToShapes(Logic::Node& source);
    // Saber layers along the traced outlines of `source`'s render target; none without a picture.
    static std::vector<Ops::NodePtr> ToSabers(Logic::Node& source);

private:
    // The outlines of `source`'s picture (none without one), with the picture's size.
    static std::vector<Native::QVBpath::Curve> Trace(Logic::Node& source, int& width, int& height);
};

} // namespace Quorvel::Shapes
