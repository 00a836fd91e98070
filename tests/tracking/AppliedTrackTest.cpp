// A track applied to a layer's transform: how it is stored, copied and bound to the transform
// pass, and the picture the pass draws with it.
#include <gtest/gtest.h>

#include "support/ScratchDataFolder.h"
#include "draw/DrawFixture.h"
#include "engine/serial/Serializer.h"
#include "engine/ui/PngFile.h"
#include "model/tracking/DataMotion.h"
#include "model/tracking/DataTracking.h"
#include "render/passes/RCTransform/RCTransform.h"

using namespace Quorvel;
using Data::DataMotion;
using Data::DataTracking;
using Data::DataTransform;
using Data::EMotionType;

namespace {

// A record of frames the size of the layers' targets whose motions move the content right by `step` pixels a frame (and
// up by half that), one motion every 0.1 s from 0.
std::shared_ptr<DataTracking> Drift(Logic::Node* node, int motions, float step) {
    auto r = std::make_shared<DataTracking>();
    r->Node = node;
    r->AssetSize = {QvTest::kW, QvTest::kH};
    r->NormSize = {1, 1};
    r->StartPos = {0.5f, 0.5f};
    if (motions > 0)
        r->Add(std::make_shared<DataMotion>(EMotionType::Translation, 0.0f, Data::WarpParams4{0, 0, 0, 0}));
    for (int i = 1; i < motions; ++i)
        r->Add(std::make_shared<DataMotion>(EMotionType::Translation, 0.1f * float(i),
                                            Data::WarpParams4{step, -step / 2, 0, 0}));
    return r;
}

const DataTransform::Global* Find(const std::vector<DataTransform::Global>& globals, const std::string& name) {
    for (const auto& g : globals)
        if (g.name == name) return &g;
    return nullptr;
}

// The centre of the bright pixels of a bottom-row-first RGBA read-back, in pixels from the top left.
glm::vec2 OpaqueCentre(const std::vector<std::uint8_t>& px, int w, int h) {
    glm::dvec2 sum(0.0);
    double n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[(size_t(y) * size_t(w) + size_t(x)) * 4] > 127) {
                sum += glm::dvec2(x + 0.5, h - y - 0.5);
                n += 1;
            }
    return n > 0 ? glm::vec2(sum / n) : glm::vec2(-1.0f);
}

class AppliedTrack : public QvTest::DrawTest {};

} // namespace

TEST_F(AppliedTrack, IsStoredOnlyWhenThereAndNeitherCopiedByAssignNorLostOnReading) {
    auto fill = Fill(root, {1, 0, 0, 1}, "Sticker");
    auto t = fill->Transform();
    ASSERT_EQ(t->TrackingData, nullptr) << "a layer that never followed a track";
    EXPECT_EQ(Engine::Serial::Serialize(*t).find("TrackingData"), std::string::npos) << "stores nothing for it";

    t->TrackingData = Drift(fill.get(), 3, 4.0f);
    const std::string saved = Engine::Serial::Serialize(*t);
    EXPECT_NE(saved.find("\"TrackingData\":{\"$id\""), std::string::npos);
    std::string error;
    auto back = Engine::Serial::Deserialize<DataTransform>(saved, &error);
    ASSERT_TRUE(back) << error;
    ASSERT_TRUE(back->TrackingData);
    EXPECT_EQ(back->TrackingData->Node, nullptr) << "the back reference is not stored";
    back->OnFixRef(fill.get());
    EXPECT_EQ(back->TrackingData->Node, fill.get());
    ASSERT_EQ(back->TrackingData->Motion.size(), 3u);
    EXPECT_EQ(Engine::Serial::Serialize(*back->TrackingData), Engine::Serial::Serialize(*t->TrackingData))
        << "saved again as it was";

    // The parameter copy of an edit leaves the record where it is.
    DataTransform other(fill.get());
    t->AssignTo(other);
    EXPECT_EQ(other.TrackingData, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<DataTransform>(t->Clone())->TrackingData, nullptr);
}

TEST_F(AppliedTrack, BindsTheSmoothedWarpAndPicksTheWarpProgramOnlyWithMotion) {
    auto fill = Fill(root, {1, 0, 0, 1}, "Sticker");
    Place(*fill, {0.5f, 0.5f}, {0.2f, 0.2f});
    auto t = fill->Transform();
    struct Case {
        const char* what;
        std::shared_ptr<DataTracking> record;
        bool warp;
    };
    auto empty = Drift(fill.get(), 0, 0.0f);
    for (const Case& c : {Case{"no record", nullptr, false}, Case{"an empty record", empty, false},
                          Case{"a record with motion", Drift(fill.get(), 4, 3.0f), true}}) {
        t->TrackingData = c.record;
        fill->CCurTime = 0.2f;
        const auto globals = t->CollectShaderGlobals();
        const auto* on = Find(globals, "_do_motion_warp");
        ASSERT_NE(on, nullptr) << c.what;
        EXPECT_EQ(on->i, c.warp ? 1 : 0) << c.what;
        EXPECT_EQ(Find(globals, "_warp_params") != nullptr, c.warp) << c.what;
        EXPECT_EQ(Renderer::RCTransform::PlacesPlainly(fill.get()), !c.warp) << c.what << ": the untracked program";
        if (!c.warp) continue;
        // Motions 0..2 apply at 0.2 s; smoothed, motion 1 is the mean of 0 and 2 (1.5 px) and
        // motion 2 that of 1 and 3 (3 px).
        const auto want = c.record->GetCurWarp(true);
        EXPECT_EQ(Find(globals, "_warp_params")->array, std::vector<float>(want.begin(), want.end()));
        EXPECT_FLOAT_EQ(want[2], -4.5f) << "the smoothed warp, not the recorded one (-6)";
        EXPECT_EQ(Find(globals, "_asset_size")->v, glm::vec4(QvTest::kW, QvTest::kH, 0, 0));
    }
}

TEST_F(AppliedTrack, TheLayerIsDrawnWhereTheTrackCarriesIt) {
    auto fill = Fill(root, {1, 1, 1, 1}, "Sticker");
    Place(*fill, {0.5f, 0.5f}, {0.25f, 0.25f});
    Prepare();
    const int w = QvTest::kW, h = QvTest::kH;
    auto centreAt = [&](float time) {
        Logic::FrameDraw::DrawRoot(time);
        return OpaqueCentre(Output(), w, h);
    };
    const glm::vec2 still = centreAt(0.35f);
    fill->Transform()->TrackingData = Drift(fill.get(), 6, 4.0f);
    struct Case {
        float time;
        float shift; // pixels right (and half of it up) of the untracked picture
    };
    // At 0.35 s motions 0..3 apply, smoothed: 0 + 2 + 4 + 4 = 10 px (6 as the last motion of a
    // shorter list would give 12); at 0.55 s all six, the last one as recorded: 18 px.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.35f, 10.0f}, Case{0.55f, 18.0f}}) {
        const glm::vec2 at = centreAt(c.time);
        EXPECT_NEAR(at.x - still.x, c.shift, 0.6f) << c.time;
        EXPECT_NEAR(at.y - still.y, -c.shift / 2, 0.6f) << c.time;
    }
    Engine::UI::WritePngFile(QvTest::ScratchFile("vision-png/applied_track_fill.png").string(), w, h, Output());
}
