#pragma once
// A look-up table (size³ colours, red index fastest) as a bilinear, clamped 3D texture without
// mip maps, in 8-bit or half-float texels.
#include "engine/gpu/Texture.h"
#include "model/params/Color.h"

#include <memory>
#include <vector>

namespace Quorvel::Colour {

// Tables from a project or a file are accepted with 2 to 256 entries per axis and exactly size³
// colours; anything else gives none.
bool IsValidTable(const std::vector<Data::Color>& table, int size);
std::shared_ptr<Engine::Texture3D> MakeLutTexture(const std::vector<Data::Color>& table, int size, bool halfFloat);

} // namespace Quorvel::Colour
