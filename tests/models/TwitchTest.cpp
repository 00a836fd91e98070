// The twitch prop: the shake is a pure function of the settings and the time, the table's
// switches shape it, and its magnitude drives the globals and the pixel-sort arguments.
#include "engine/gpu/Globals.h"
#include "engine/gpu/Texture.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "props/models/DataTwitch.h"

#include <gtest/gtest.h>

#include <cmath>

using Quorvel::Data::DataTwitch;
using Quorvel::Data::PFloat;

namespace {
// Nested parameters are reached by their full key, with the group names joined by slashes.
void SetF(DataTwitch& t, const char* key, float v) { t.Get<PFloat>(key)->Set(v, false, false); }
} // namespace

TEST(DataTwitch, NoAmountNoShakeNoExtras) {
    DataTwitch t(nullptr);
    SetF(t, "_amount", 0);
    // The second shake is taken a thirtieth of a second earlier. The pair gives the prop its
    // velocity, so the calls below take the current shake first and the previous one second.
    const glm::vec4 cur = t.GetShake(1.3f), prev = t.GetShake(1.3f - 1.0f / 30.0f);
    EXPECT_EQ(cur, glm::vec4(0.0f));
    EXPECT_FLOAT_EQ(t.GetMagnitude(cur, prev), 0.0f);
    // The threshold falls from 1 as the magnitude grows, so 1 is its value at rest.
    EXPECT_FLOAT_EQ(t.GetPixelSortArgs(cur, prev).threshold, 1.0f);
    Engine::Globals::Reset();
    Engine::CommandBuffer cmd("twitch");
    t.SetShader(Engine::RenderTargetIdentifier(Engine::Texture2D::Create(2, 2)), cmd, cur, prev);
    cmd.Execute();
    const auto& g = Engine::Globals::Properties();
    // The fallback of -1 tells a global that was uploaded as 0 from one that was never set.
    EXPECT_FLOAT_EQ(g.GetFloat("_exposure_strength", -1), 0.0f);
    EXPECT_FLOAT_EQ(g.GetFloat("_lumafade_strength", -1), 0.0f);
    EXPECT_FLOAT_EQ(g.GetFloat("_lumafade_inensity"), 10.0f);
    EXPECT_EQ(g.GetInt("_enable_motion_blur"), -1);
    EXPECT_EQ(g.GetInt("_samples"), 64);
    EXPECT_FLOAT_EQ(g.GetFloat("_length"), 2.0f);
    EXPECT_FALSE(g.Has("_amount")) << "the parameters set no globals of their own";
}

TEST(DataTwitch, TheShakeRepeatsAndFollowsDirectionAndSmoothness) {
    DataTwitch t(nullptr);
    EXPECT_EQ(t.GetShake(2.4f), t.GetShake(2.4f)) << "same seed, same time";
    EXPECT_NE(t.GetShake(2.4f), t.GetShake(2.5f));
    // Without randomness the shake keeps to the one set direction, which lets the loop demand an
    // exact zero in y and a bounded, nonzero x.
    SetF(t, "_parameters/_direction_randomness", 0);
    SetF(t, "_parameters/_rotation", 1);
    for (float time : {0.3f, 1.7f, 4.2f}) {
        const glm::vec4 s = t.GetShake(time);
        EXPECT_EQ(s.y, 0.0f) << "direction (1, 0) shakes horizontally only";
        EXPECT_NE(s.x, 0.0f);
        EXPECT_LE(std::abs(s.x), 0.2f + 1e-5f);
    }
    // Smoothness 0 holds still within a whole noise step (speed 2: steps of half a second); the
    // stored 0.95 is just below the double 0.95 and still steps.
    for (float smooth : {0.0f, 0.95f}) {
        SetF(t, "_parameters/_more/_smoothness", smooth);
        // At speed 2 the times 1.01 and 1.24 become 2.02 and 2.48, both within noise step 2, so a
        // shake that only changes from step to step is equal at both.
        if (smooth == 0.0f) EXPECT_EQ(t.GetShake(1.01f), t.GetShake(1.24f));
        else EXPECT_NE(t.GetShake(1.01f), t.GetShake(1.24f));
    }
    SetF(t, "_parameters/_more/_smoothness", 1);
    EXPECT_NE(t.GetShake(1.01f), t.GetShake(1.24f));
}

TEST(DataTwitch, MagnitudeBaseAndPixelSortDirection) {
    DataTwitch t(nullptr);
    const glm::vec4 still(0.03f, 0.04f, 0, 0);
    EXPECT_FLOAT_EQ(t.GetMagnitude(still, still), 0.0f) << "velocity: a still offset does not count";
    t.Get<Quorvel::Data::PEnum>("_additional_effects/_base_on")->Set(1.0f, false, false);
    // With the base switched to 1 the offset itself counts: the length of (0.03, 0.04) is 0.05,
    // even though nothing moves between the two shakes.
    EXPECT_NEAR(t.GetMagnitude(still, still), 0.05f, 1e-6);
    // Back to velocity, because the pixel-sort numbers below rest on the difference of the shakes:
    // (0.04, 0.04) less (0.03, 0.04) is (0.01, 0), which points along x and has length 0.01.
    t.Get<Quorvel::Data::PEnum>("_additional_effects/_base_on")->Set(0.0f, false, false);
    const glm::vec4 moved(0.04f, 0.04f, 0, 0);
    const auto a = t.GetPixelSortArgs(moved, still);
    EXPECT_NEAR(a.angle, 0.0f, 1e-4) << "reverse on: along the motion";
    EXPECT_NEAR(a.threshold, 0.9f, 1e-5) << "magnitude 0.01 x strength 1 x 10";
    t.Get<Quorvel::Data::PBool>("_additional_effects/_pixelsorting/_reverse")->SetBoolean(false);
    EXPECT_NEAR(t.GetPixelSortArgs(moved, still).angle, 180.0f, 1e-4);
    // The difference is (0.17, -0.04), about 0.175 long. Ten times that exceeds 1, so the
    // threshold would be negative and is held at 0.
    EXPECT_FLOAT_EQ(t.GetPixelSortArgs(glm::vec4(0.2f, 0, 0, 0), still).threshold, 0.0f);
}
