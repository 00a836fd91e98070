#pragma once
// What the 2D and 3D text props open with: the font a new text layer starts with and the
// "_font" and "_text" rows of their parameter tables, and the style lists the two 2D text props
// share.
#include "model/params/ParamTable.h"

namespace Quorvel::Data {

// The font index of a new text layer: 11 (Noto Sans SC) for a Chinese interface, else 0 (Roboto).
int DefaultTextFont();
// "_font" (the font tree, no influences) and "_text" (curve and expression influences).
void AddFontAndTextRows(ParamTable& t);
// The switched "_outline", "_glow", "_shadow" and "_bevel" lists of a text's look; the two text
// generations differ only in the glow's inner edge and the shadow's opacity.
void AddTextStyleLists(ParamTable& t, float glowInner, float shadowAlpha);

} // namespace Quorvel::Data
