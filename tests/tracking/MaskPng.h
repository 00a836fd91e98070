#pragma once
// Masks written for a look: the alpha of an RGBA read-back as an opaque grey picture. Tracking
// masks are laid out like decoded frames (first row the top one), so their read-back is upright.
#include "support/ScratchDataFolder.h"
#include "engine/ui/PngFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QvTest {

inline void WriteMaskPng(const std::string& name, int w, int h, const std::vector<std::uint8_t>& topFirst) {
    std::vector<unsigned char> grey(topFirst.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t from = (size_t(y) * size_t(w) + size_t(x)) * 4;
            const size_t to = (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
            grey[to] = grey[to + 1] = grey[to + 2] = topFirst[from + 3];
            grey[to + 3] = 255;
        }
    Engine::UI::WritePngFile(QvTest::ScratchFile("vision-png/" + name).string(), w, h, grey);
}

} // namespace QvTest
