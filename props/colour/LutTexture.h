#pragma once
// A look-up table (size³ colours, red index fastest) as a bilinear, clamped 3D texture without
// mip maps, in 8-bit or half-float texels.
#include "engine/gpu/Texture.h"
#include "media/QVFile.h"
#include "model/params/Color.h"

#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Colour {

// Tables from a project or a file are accepted with 2 to 256 entries per axis and exactly size³
// colours; anything else gives none.
bool IsValidTable(const std::vector<Data::Color>& table, int size);
std::shared_ptr<Engine::Texture3D> MakeLutTexture(const std::vector<Data::Color>& table, int size, bool halfFloat);

// A table (size³ rows of `stride` floats, red, green and blue first) whose inputs span `lo` to
// `hi` per channel (a file's DOMAIN_MIN and DOMAIN_MAX), resampled at the inputs 0 to 1 that the
// apply passes index by; inputs outside the file's range take its nearest rows. Unchanged for
// the range 0 to 1.
void ResampleToUnitDomain(std::vector<float>& rows, int stride, int size, const glm::vec3& lo, const glm::vec3& hi);

// The user's words for why a .cube file gives no table (a string-table key).
std::string CubeRefusalKey(Native::ECubeRefusal refusal);

} // namespace Quorvel::Colour
