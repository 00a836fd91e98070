#pragma once
// The "_material" list the 3D mesh props and 3D text open with: the look's kind, its matcap and
// environment choices, the panorama's layer and the light turn. Each prop adds its own strengths
// after these rows.
#include "model/params/ParamTable.h"

namespace Quorvel::Mesh {

// `matcap` and `environment` are the options a new prop starts on.
Data::ParamTable AddMaterialList(Data::ParamTable& t, int matcap, int environment);

} // namespace Quorvel::Mesh
