// The dissolve effect: its pattern choice by "_type" and the fade it draws.
#include "TestCards.h"

#include "props/effects/AEDissolve.h"
#include "render/RenderManager.h"

using namespace QvTest;
using Quorvel::AE::AEDissolve;

namespace {
constexpr const char* kDissolve = "_Effect/_AssetStore/_Displacement/_Dissolve";
}

TEST_F(EffectTest, DissolveTypeSelectsAPatternClampedIntoTheList) {
    auto e = FillWith({1, 0, 0, 1}, kDissolve);
    auto* d = dynamic_cast<AEDissolve*>(e->AE());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->DissolveMaps.size(), 4u);
    // The asset's range stops at the list; an expression or a saved value may not.
    auto type = e->Get<Quorvel::Data::PFloat>("_type");
    // With clamping and snapping off, the raw float reaches Pattern(), so the cases below test the
    // effect's own limits and not the parameter's.
    type->Clamp = false;
    type->SnapToInt = false;
    // A fraction is cut, not rounded: 2.7 picks index 2. With four maps the last index is 3, so 10
    // ends there, and -3 and -0.5 both end at 0.
    const std::pair<float, size_t> cases[] = {{0, 0}, {2.7f, 2}, {3, 3}, {10, 3}, {-3, 0}, {-0.5f, 0}};
    for (auto [value, index] : cases) {
        SCOPED_TRACE(value);
        type->Set(value, false);
        EXPECT_EQ(d->Pattern(), d->DissolveMaps[index]);
    }
    // The loop left -0.5 behind; 2.7 is set again so that the draw has to bind map 2 and can't
    // pass with map 0.
    type->Set(2.7f, false);
    Prepare();
    root->Draw(1.0f, false);
    EXPECT_EQ(GlobalValue<std::shared_ptr<Engine::Texture>>("_pattern_tex"), d->DissolveMaps[2]);
}

TEST_F(EffectTest, DissolveFadesTheLayerAlongThePattern) {
    struct Case {
        const char* what;
        float type, progress, edge;
    };
    const Case cases[] = {{"start", 0, 0, 0.1f},
                          {"end", 0, 1, 0.1f},
                          {"half left to right", 1, 0.5f, 0},
                          {"half with a rim", 1, 0.5f, 0.2f}};
    std::vector<std::shared_ptr<DataEffect>> made;
    for (const auto& c : cases) {
        auto e = FillWith({0, 0, 1, 1}, kDissolve, c.what);
        SetValue(*e, "_type", c.type);
        SetValue(*e, "_progress", c.progress);
        SetValue(*e, "_softness", 0.05f);
        SetValue(*e, "_edge_width", c.edge);
        made.push_back(e);
    }
    Prepare();
    root->Draw(1.0f, false);
    // Reads each layer's own target, not the composed output, because the four layers share one
    // root and cover one another.
    auto pic = [&](int i) { return dynamic_cast<Node*>(made[static_cast<size_t>(i)]->Node)->RT->ReadRGBA8(); };
    const auto start = pic(0), end = pic(1), half = pic(2), rim = pic(3);
    for (int y : {0, 31, 63})
        for (int x : {0, 20, 40, 63}) {
            ExpectPixelNear(Pixel(start, x, y), {0, 0, 255, 255}, 1);
            EXPECT_EQ(Pixel(end, x, y)[3], 0);
        }
    // The left-to-right pattern at half progress: the left half is gone, the right half untouched.
    for (int y : {5, 50}) {
        // At 64 pixels wide, half progress puts the cut near x = 32; the probes skip 27 to 37,
        // where the soft edge may be partly faded.
        for (int x : {0, 10, 26}) EXPECT_EQ(Pixel(half, x, y)[3], 0) << x;
        for (int x : {38, 50, 63}) ExpectPixelNear(Pixel(half, x, y), {0, 0, 255, 255}, 1);
    }
    // The rim tints the layer just ahead of the cut in the edge colour, not further on.
    const auto tinted = Pixel(rim, 30, 20);
    // The layer has no red of its own, so red above 120 at x = 30 has to come from the rim.
    EXPECT_EQ(tinted[3], 255);
    EXPECT_GT(tinted[0], 120);
    ExpectPixelNear(Pixel(rim, 63, 20), {0, 0, 255, 255}, 1);
}

TEST_F(EffectTest, DissolveThumbnailShowsTheEffectOnTheSource) {
    auto layer = Fill(root, {1, 0, 0, 1}, "L");
    Prepare();
    DataEffect e(kDissolve, layer.get());
    SetValue(e, "_type", 1);
    SetValue(e, "_progress", 0.5f);
    SetValue(e, "_softness", 0.05f);
    auto source = QvTest::FilledTarget(64, 64, {1, 0, 0, 1});
    auto preview = Quorvel::Renderer::RenderManager::CreateRT(128, 128);
    Quorvel::Renderer::RenderManager::BeginRender();
    e.AE()->RenderToPreview(source, preview);
    Quorvel::Renderer::RenderManager::EndRender();
    const auto pic = preview->ReadRGBA8();
    // The preview is 128 wide although the source is 64, so its middle is x = 64: 10 lies in the
    // dissolved half, 120 in the kept one.
    EXPECT_EQ(QvTest::PixelAt(pic, 128, 10, 64)[3], 0);
    ExpectPixelNear(QvTest::PixelAt(pic, 128, 120, 64), {255, 0, 0, 255}, 1);
}
