#pragma once
// The colour key that the colour mask and the colour-type inner mask share: the picked colour
// "_set_color" and the hue, saturation and value ranges "_h_range", "_s_range", "_l_range"
// (x the centre, y and z passed to the key shader), their update from a picked colour and their
// shader globals.
#include "engine/gpu/CommandBuffer.h"

namespace Quorvel::Data {
class NData;
class ParamTable;
} // namespace Quorvel::Data

namespace Quorvel::Shapes {

class ColorKeyRanges {
public:
    // The three range vectors at their defaults, in panel order.
    static void AddRanges(Data::ParamTable& t, Data::NData& prop);
    // Sets the x of each range to the hue, saturation and value of "_set_color", keeping y and z.
    static void SetFromPickedColor(Data::NData& prop);
    // Makes an undo of "_set_color" put the ranges back too (they change with it).
    static void LinkToPickedColor(Data::NData& prop);
    // "_h_range", "_s_range", "_l_range" as (x, y, z, 0).
    static void SetShader(const Data::NData& prop, Engine::CommandBuffer& cmd);
};

} // namespace Quorvel::Shapes
