/*
 * Gives text tests two sources of font data: installed font files, looked up by file name and
 * opened through Typeface, and an in-memory font whose metrics a test sets directly. A lookup that
 * finds nothing travels up as an empty path, then as a null font, and ends as a skipped test. The
 * in-memory font reads its public fields at each call, so a test may change them between calls.
 */
#pragma once
// Test fonts are found on the system at run time; tests skip when one is absent.
#include "props/text/extrudo/ExtrudoFont.h"
#include "props/text/extrudo/IExtrudoFont.h"

#include <filesystem>
#include <map>
#include <string>

namespace QvTest {

inline std::string FindFont(const std::string& fileName) {
    std::error_code ec;
    for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        if (!std::filesystem::is_directory(root, ec)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (it->path().filename() == fileName) return it->path().string();
        }
    }
    return {};
}

inline std::shared_ptr<Halvane::Extrudo::ExtrudoFont> OpenFont(const std::string& fileName) {
    const std::string path = FindFont(fileName);
    if (path.empty()) return nullptr;
    auto face = Halvane::Extrudo::Typeface::LoadFromFile(path);
    return face ? std::make_shared<Halvane::Extrudo::ExtrudoFont>(face) : nullptr;
}

// Must stand directly in the test body: GTEST_SKIP returns from the function it expands in, and
// var has to stay in scope for the lines that follow.
#define EXTRUDO_REQUIRE_FONT(var, file)  \
    auto var = ::QvTest::OpenFont(file); \
    if (!var) GTEST_SKIP() << "font " << (file) << " is not installed"

// A font with set metrics: every advance and pair value chosen by the test.
class FakeFont : public Halvane::Extrudo::IExtrudoFont {
public:
    int unitsPerEm = 2048;
    std::int16_t ascender = 1900, descender = -500;
    std::map<char16_t, float> advances;
    float defaultAdvance = 1000;
    std::map<std::pair<char16_t, char16_t>, int> kerning;

    std::int16_t Ascender() const override { return ascender; }
    std::int16_t Descender() const override { return descender; }
    // With unitsPerEm at 1000, 750 font units become 750 * 1.3333333 / 1000 = 1 layout unit.
    float ScaleToPixelOffset() const override { return 1.3333333f / static_cast<float>(unitsPerEm); }
    std::shared_ptr<Halvane::Extrudo::GlyphMeshCache> GlyphMeshAttributesHash() override {
        // Made on first use and then shared; setting a null cache makes the next call start a new
        // one.
        if (!cache) cache = std::make_shared<Halvane::Extrudo::GlyphMeshCache>();
        return cache;
    }
    void SetGlyphMeshAttributesHash(std::shared_ptr<Halvane::Extrudo::GlyphMeshCache> c) override { cache = c; }
    float GetAdvance(char16_t c) const override {
        auto it = advances.find(c);
        return it == advances.end() ? defaultAdvance : it->second;
    }
    std::int32_t GetKernDistance(char16_t l, char16_t r) const override {
        auto it = kerning.find({l, r});
        return it == kerning.end() ? 0 : it->second;
    }
    std::int32_t CalculateRecommendedLineSpacing() const override { return ascender - descender; }
    std::shared_ptr<Halvane::Extrudo::Glyph> GetGlyph(char16_t) const override { return nullptr; }

    std::shared_ptr<Halvane::Extrudo::GlyphMeshCache> cache;
};

} // namespace QvTest
