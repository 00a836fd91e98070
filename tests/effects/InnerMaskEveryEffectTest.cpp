// Every effect of the catalogue keeps to its inner mask: where the mask covers nothing the layer
// comes out as it went in, and where it covers everything the effect draws as it does unmasked,
// whatever the effect's class and passes.
#include "EffectRun.h"

#include "engine/gpu/CommandBuffer.h"
#include "render/RenderManager.h"

#include <filesystem>

using namespace QvTest;
using Quorvel::Data::NData;
using Quorvel::Renderer::RenderManager;

namespace {

// An opaque card of scrambled colours with a white bar, on transparent black.
Pic Card() {
    return Pic::Make(kSize, kSize, [](int x, int y) {
        if (x < 12 || x >= 52 || y < 12 || y >= 52) return glm::vec4(0.0f);
        if (y >= 30 && y < 34) return glm::vec4(1.0f);
        const auto n = [&](int k) { return static_cast<float>((x * 73 + y * 151 + k * 89) % 256) / 255.0f; };
        return glm::vec4(n(0), n(1), n(2), 1.0f);
    });
}

// The catalogue's effect paths: every asset under resources/effects.
std::vector<std::string> CataloguePaths() {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(QvTest::ResourceDir()) / "effects";
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::string rel = fs::relative(e.path(), root).replace_extension().generic_string();
        out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

int WorstDiff(const Pic& a, const Pic& b) {
    int worst = 0;
    for (size_t i = 0; i < a.px.size(); ++i) worst = std::max(worst, std::abs(int(a.px[i]) - int(b.px[i])));
    return worst;
}

} // namespace

TEST_F(EffectTest, AnInnerMaskThatCoversNothingLeavesTheLayerAsItIsForEveryEffect) {
    float coverage = 0.0f;
    Quorvel::Data::EffectMaskHooks::Get().Begin = [&](NData&, const Engine::RenderTargetIdentifier&) {
        auto& cmd = *RenderManager::SharedCommandBuffer;
        cmd.GetTemporaryRT("test_mask", kSize, kSize);
        cmd.SetRenderTarget("test_mask");
        cmd.ClearRenderTarget(false, true, glm::vec4(0, 0, 0, coverage));
        return std::string("test_mask");
    };
    const Pic card = Card();
    const auto paths = CataloguePaths();
    ASSERT_FALSE(paths.empty());
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        auto e = Effect(path);
        ASSERT_NE(e->AE(), nullptr);
        if (!e->HasMask()) continue; // keys and layer masks offer no inner mask
        e->UseMask = true;
        e->SetMask(std::make_shared<NData>());
        coverage = 0.0f;
        const Pic out = RunEffect(e, card);
        EXPECT_LE(WorstDiff(card, out), 2) << "the effect reaches outside its mask";
        // A mask over everything gives what a fresh prop without a mask draws.
        auto masked = Effect(path), plain = Effect(path);
        masked->UseMask = true;
        masked->SetMask(std::make_shared<NData>());
        coverage = 1.0f;
        const Pic full = RunEffect(masked, card);
        EXPECT_LE(WorstDiff(RunEffect(plain, card), full), 2) << "the mask changes what it covers";
    }
}
