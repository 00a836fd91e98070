#pragma once
// The look rows the particle-like model props share in their "_material" list: the look's kind
// (plain, matcap, environment or panorama reflection), its texture for each kind, the light
// turn, the reflection and diffusion strengths and how the reflection mixes. A prop adds its own
// rows to the list before these.
#include "model/params/ParamTable.h"

namespace Quorvel::Data {

void AddModelMaterialRows(ParamTable& material);

} // namespace Quorvel::Data
