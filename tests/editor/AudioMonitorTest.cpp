// The level meter's bars jump to a new level and fall at 1 per second; the held peaks fall at
// 0.4 per second; levels are shown through their square root and kept within 0 .. 1.
#include "EditorFixture.h"

#include "ui/editor/bars/UIAudioMonitor.h"

namespace QvTest {

using Quorvel::UI::UIAudioMonitor;

class AudioMonitor : public EditorTestBase {};

TEST_F(AudioMonitor, BarsJumpUpAndFallBackAtTheirRates) {
    ASSERT_NE(Open(), nullptr);
    auto* m = Find("EditorCanvas/LandscapeRight/ToolBar/AudioMonitor")->GetComponent<UIAudioMonitor>();
    ASSERT_NE(m, nullptr);
    m->UpdatePeakL(0.64f, 0.016f);
    EXPECT_FLOAT_EQ(m->BarL(), 0.64f);
    EXPECT_FLOAT_EQ(m->HeldL(), 0.64f);
    EXPECT_FLOAT_EQ(std::sqrt(m->BarL()), 0.8f); // what the bar shows
    // Silence: the bar is empty after 0.64 s, the held peak after 1.6 s.
    for (int i = 0; i < 32; ++i) m->UpdatePeakL(0.0f, 0.02f);
    EXPECT_NEAR(m->BarL(), 0.0f, 1e-5f);
    EXPECT_NEAR(m->HeldL(), 0.64f - 0.4f * 0.64f, 1e-4f);
    for (int i = 0; i < 48; ++i) m->UpdatePeakL(0.0f, 0.02f);
    EXPECT_NEAR(m->HeldL(), 0.0f, 1e-5f);
    // Out-of-range levels are clamped; the right channel is its own.
    m->UpdatePeakR(1.7f, 0.016f);
    EXPECT_FLOAT_EQ(m->BarR(), 1.0f);
    m->UpdatePeakR(-0.5f, 2.0f);
    EXPECT_FLOAT_EQ(m->BarR(), 0.0f);
    EXPECT_FLOAT_EQ(m->BarL(), 0.0f);
}

TEST_F(AudioMonitor, WithoutLevelsTheMeterRestsAtZero) {
    ASSERT_NE(Open(), nullptr);
    auto* m = Find("EditorCanvas/LandscapeRight/ToolBar/AudioMonitor")->GetComponent<UIAudioMonitor>();
    ui->Step(10);
    EXPECT_FLOAT_EQ(m->BarL(), 0.0f);
    EXPECT_FLOAT_EQ(m->HeldR(), 0.0f);
}

} // namespace QvTest
