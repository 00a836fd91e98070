#pragma once
// Writes RGBA8 pixels (rows from the bottom, as GL reads them back) to a PNG file.
#include <string>
#include <vector>

namespace Engine::UI {

bool WritePngFile(const std::string& path, int width, int height, const std::vector<unsigned char>& rgbaBottomUp);
// The PNG file bytes of RGBA8 pixels given top row first; empty on failure.
std::string EncodePng(int width, int height, const unsigned char* rgbaTopDown);

} // namespace Engine::UI
