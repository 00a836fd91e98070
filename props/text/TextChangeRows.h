#pragma once
// The rows that the 2D and 3D per-character animation entries share: the axis and pivot of each
// kind of change, its start and end values and the gradient and random colours.
#include "model/params/ParamTable.h"

namespace Quorvel::Data {

// "_axis_pos" through "_color4", each shown for its "_type".
void AddCharacterChangeRows(ParamTable& t);

} // namespace Quorvel::Data
