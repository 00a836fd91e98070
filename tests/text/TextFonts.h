#pragma once
// Fonts of the test machine (Debian's Noto and DejaVu packages), found at run time; a test whose
// font is not installed is skipped rather than failed.
#include "engine/textmesh/FontFace.h"
#include "engine/textmesh/SystemFonts.h"

#include <gtest/gtest.h>

#include <string>

namespace QvText {

inline constexpr const char* kLatin = "NotoSans-Regular.ttf";
inline constexpr const char* kCJK = "NotoSansCJK-Regular.ttc";
inline constexpr const char* kDejaVu = "DejaVuSans.ttf";

inline std::shared_ptr<Engine::FontFace> Face(const char* file) {
    const std::string path = Engine::FindSystemFont(file);
    return path.empty() ? nullptr : Engine::FontFace::Load(path);
}

#define QV_REQUIRE_FONT(var, file)                                         \
    auto var = ::QvText::Face(file);                                       \
    if (!var) GTEST_SKIP() << "font " << (file) << " is not installed"

} // namespace QvText
