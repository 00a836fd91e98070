#pragma once
// Writes RGBA8 pixels (rows from the bottom, as GL reads them back) to a PNG file.
#include <string>
#include <vector>

namespace Engine::UI {

bool WritePngFile(const std::string& path, int width, int height, const std::vector<unsigned char>& rgbaBottomUp);

} // namespace Engine::UI
