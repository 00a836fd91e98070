#pragma once
// Fonts of the test machine (Debian's Noto and DejaVu packages), found at run time; a test whose
// font is not installed is skipped rather than failed.
#include "engine/textmesh/FontFace.h"
#include "engine/textmesh/SystemFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace QvTest {

inline constexpr const char* kLatin = "NotoSans-Regular.ttf";
inline constexpr const char* kCJK = "NotoSansCJK-Regular.ttc";
inline constexpr const char* kDejaVu = "DejaVuSans.ttf";

inline std::shared_ptr<Engine::FontFace> Face(const char* file) {
    const std::string path = Engine::FindSystemFont(file);
    return path.empty() ? nullptr : Engine::FontFace::Load(path);
}

#define QV_REQUIRE_FONT(var, file)   \
    auto var = ::QvTest::Face(file); \
    if (!var) GTEST_SKIP() << "font " << (file) << " is not installed"

// Pixel bounds (x0, y0, x1, y1), rows from the bottom, of the pixels of an RGBA8 read-back whose
// alpha is above 128; x1 is -1 when there are none.
inline std::array<int, 4> InkBounds(const std::vector<std::uint8_t>& px, int w, int h) {
    std::array<int, 4> b{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[(static_cast<size_t>(y) * w + x) * 4 + 3] > 128)
                b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
    return b;
}

} // namespace QvTest
