// The directional-blur bokeh: how far a point of light spreads for the radius given, which
// temporaries and passes each aperture uses, and the copy at radius 0.
#include "EffectRun.h"

#include <cmath>

using namespace QvTest;

namespace {
constexpr const char* kBokeh = "_Effect/_AssetStore/_Blur/_Bokeh";
Pic Dot() {
    return Pic::Make(kSize, kSize, [](int x, int y) {
        return x >= 31 && x <= 32 && y >= 31 && y <= 32 ? glm::vec4(1.0f) : glm::vec4(0, 0, 0, 1);
    });
}
// The farthest lit pixel from the dot, in pixels.
float Reach(const Pic& p) {
    float r = 0.0f;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.At(x, y) > 2) r = std::max(r, std::hypot(x - 31.5f, y - 31.5f));
    return r;
}
} // namespace

TEST_F(EffectTest, BokehSpreadsAPointByItsRadius) {
    for (int shape : {0, 1}) {
        SCOPED_TRACE(shape);
        auto e = Effect(kBokeh);
        SetValue(*e, "_shape", static_cast<float>(shape));
        SetValue(*e, "_blur_radius", 8.0f);
        const float small = Reach(RunEffect(e, Dot()));
        SetValue(*e, "_blur_radius", 16.0f);
        const Pic big = RunEffect(e, Dot());
        EXPECT_GT(small, 5.0f);
        EXPECT_LE(small, 8.0f * 1.5f + 2.0f);
        EXPECT_GT(Reach(big), small + 4.0f);
        EXPECT_LE(Reach(big), 16.0f * 1.5f + 2.0f);
        EXPECT_EQ(CountRun("GetTemporaryRT buffer"), shape == 0 ? 3 : 4) << LastRun();
        EXPECT_EQ(CountRun("_Bokeh pass 0"), shape == 0 ? 3 : 4);
        EXPECT_EQ(CountRun(shape == 0 ? "_Bokeh pass 1" : "_Bokeh pass 2"), 1);
        EXPECT_EQ(CountRun("ReleaseTemporaryRT buffer"), shape == 0 ? 3 : 4);
    }
}

TEST_F(EffectTest, BokehWithoutARadiusCopies) {
    auto e = Effect(kBokeh);
    SetValue(*e, "_blur_radius", 0.0f);
    EXPECT_EQ(RunEffect(e, Dot()).px, Dot().px);
    EXPECT_EQ(CountRun("GetTemporaryRT"), 0);
}

TEST_F(EffectTest, BokehThumbnailIsADrawingStepOfItsOwn) {
    auto e = Effect(kBokeh);
    SetValue(*e, "_blur_radius", 8.0f);
    auto source = ToTexture(Dot());
    auto preview = Engine::RenderTexture::Create(kSize, kSize);
    using Quorvel::Renderer::RenderManager;
    RenderManager::BeginRender();
    RenderManager::SharedCommandBuffer->SetGlobalFloat("_recorded_before", 1.0f);
    e->AE()->RenderToPreview(source, preview); // starts and runs its own step
    EXPECT_EQ(CountRun("_recorded_before"), 0) << "what the caller recorded is dropped";
    EXPECT_EQ(CountRun("_Bokeh pass 1"), 1);
    // The thumbnail keeps whatever "resolution_" was last set, so only that it blurs is fixed.
    EXPECT_GT(Reach(Pic(kSize, kSize, preview->ReadRGBA8())), 3.0f);
    RenderManager::BeginRender();
    RenderManager::EndRender();
}
