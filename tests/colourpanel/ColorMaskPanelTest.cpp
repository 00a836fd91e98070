// The colour key's panel: the hue, saturation and lightness bands moved by their bar and handles,
// each drag one undo step that the keyed picture follows.
#include "ColourPanelFixture.h"

#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Label.h"
#include "model/params/PColor.h"
#include "ops/DataUpdater.h"
#include "ops/OPManager.h"
#include "props/shapes/DataColorMask.h"
#include "props/shapes/DataInnerMask.h"
#include "ui/colour/ColorMaskEditor.h"
#include "ui/colour/ColorMaskSlider.h"

using namespace QvTest;
using Quorvel::Data::DataColorMask;
using Quorvel::Data::PVector3;
using Quorvel::UI::ColorMaskEditor;
using Quorvel::UI::ColorMaskSlider;
using EPart = ColorMaskSlider::EPart;
using EType = ColorMaskSlider::EType;

namespace {

class ColorMaskPanelTest : public ColourPanelTest {
protected:
    ColorMaskEditor* OpenMask() {
        prop = std::make_shared<DataColorMask>(nullptr);
        return Open<ColorMaskEditor>(prop);
    }
    glm::vec3 Range(const char* key) const { return prop->Get<PVector3>(key)->EvalVec3(); }
    static float BarWidth(const ColorMaskSlider* s) { return Engine::UI::RectOf(s->RangeBkg->Owner())->Width(); }

    std::shared_ptr<DataColorMask> prop;
};

TEST_F(ColorMaskPanelTest, TheRangeRulesKeepEachBandInItsBar) {
    struct Case {
        EPart part;
        EType type;
        glm::vec3 start;
        float d;
        glm::vec3 expected;
    };
    const Case cases[] = {
        // The bar moves the centre, clamped without wrapping, also for hue.
        {EPart::Bar, EType::H, {0.9f, 0.1f, 0.1f}, 0.3f, {1.0f, 0.1f, 0.1f}},
        {EPart::Bar, EType::S, {0.2f, 0.1f, 0.1f}, -0.5f, {0.0f, 0.1f, 0.1f}},
        // The hue radius plus feather never exceeds half the circle.
        {EPart::Range, EType::H, {0.3f, 0.1f, 0.1f}, 0.6f, {0.3f, 0.4f, 0.1f}},
        {EPart::Feather, EType::H, {0.3f, 0.3f, 0.1f}, 0.6f, {0.3f, 0.3f, 0.2f}},
        // Saturation and lightness may reach the side with more room, past half.
        {EPart::Range, EType::S, {0.3f, 0.1f, 0.1f}, 0.6f, {0.3f, 0.7f, 0.1f}},
        {EPart::Feather, EType::L, {0.3f, 0.2f, 0.0f}, 0.9f, {0.3f, 0.2f, 0.5f}},
        // Just above the middle the handles sit left: dragging right shrinks the band.
        {EPart::Range, EType::L, {0.51f, 0.3f, 0.0f}, 0.1f, {0.51f, 0.2f, 0.0f}},
        {EPart::Range, EType::L, {0.5f, 0.3f, 0.0f}, 0.1f, {0.5f, 0.4f, 0.0f}},
    };
    for (const Case& c : cases) {
        const glm::vec3 v = ColorMaskSlider::Dragged(c.part, c.type, c.start, c.d);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], c.expected[i], 1e-5f) << int(c.part) << " " << int(c.type) << " axis " << i;
    }
}

TEST_F(ColorMaskPanelTest, ARangeHandleMovedChangesTheKeyInOneUndoStep) {
    ColorMaskEditor* e = OpenMask();
    ASSERT_NE(e, nullptr) << "the prop row embeds the colour-key panel";
    EXPECT_EQ(e->Shown(), 0) << "it opens on the hue range";
    EXPECT_TRUE(e->Sliders[0]->Owner()->ActiveInHierarchy());
    EXPECT_FALSE(e->Sliders[1]->Owner()->ActiveInHierarchy());
    EXPECT_EQ(e->Labels[0]->color, glm::vec4(1, 1, 1, 1));
    // Every hue passes, so the lightness band alone decides the key of a grey ramp.
    prop->Get<PVector3>("_h_range")->Set(glm::vec3(0.5f, 0.5f, 0.0f));
    e->OnClickSlider(2);
    Settle();
    ColorMaskSlider* l = e->Sliders[2];
    ASSERT_TRUE(l->Owner()->ActiveInHierarchy());
    const auto before = GradedRGBA(prop);
    const size_t undos = UndoCount();
    // The centre is 0.5, so the handle sits right of it at (0.5 + 0.5) of the width.
    const glm::vec2 handle = ScreenOf(l->RangeHandle);
    EXPECT_NEAR(handle.x, l->BL().x + BarWidth(l), 2.0f);
    ui->Drag(handle, handle - glm::vec2(0.3f * BarWidth(l), 0));
    RunOps();
    Settle();
    EXPECT_EQ(UndoCount(), undos + 1);
    const glm::vec3 v = Range("_l_range");
    EXPECT_NEAR(v.x, 0.5f, 1e-5f);
    EXPECT_NEAR(v.y, 0.2f, 0.01f) << "the band's half-width follows the handle";
    EXPECT_NEAR(ScreenOf(l->RangeHandle).x, l->BL().x + 0.7f * BarWidth(l), 2.0f);
    if (gpu) {
        EXPECT_NE(GradedRGBA(prop), before) << "the darkest and lightest greys leave the key";
        EXPECT_TRUE(ui->SavePng(ShotPath("colour-mask-panel.png")));
    }

    // The panel shown again after the edit keeps the lightness range; the feather handle, in the
    // range handle's place while the feather is 0, drags outwards from it.
    e = Panel<ColorMaskEditor>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Shown(), 2);
    l = e->Sliders[2];
    const glm::vec2 feather = ScreenOf(l->FeatherHandle);
    ui->Drag(feather, feather + glm::vec2(0.1f * BarWidth(l), 0));
    RunOps();
    Settle();
    EXPECT_NEAR(Range("_l_range").z, 0.1f, 0.01f);
    EXPECT_NEAR(Range("_l_range").y, 0.2f, 0.01f);

    Undo();
    Undo();
    EXPECT_NEAR(Range("_l_range").y, 0.5f, 1e-5f) << "each drag is one step";
    if (gpu) {
        EXPECT_EQ(GradedRGBA(prop), before);
    }
}

TEST_F(ColorMaskPanelTest, AHandleStaysUnderThePointerWhenTheEditorIsScaled) {
    // The window's UI size scales the editor canvas: screen pixels are no longer canvas units.
    editor->GetComponent<Engine::UI::CanvasScaler>()->scaleFactor = 0.7f;
    ui->Step();
    ColorMaskEditor* e = OpenMask();
    ASSERT_NE(e, nullptr);
    prop->Get<PVector3>("_l_range")->Set(glm::vec3(0.5f, 0.5f, 0.0f));
    e->OnClickSlider(2);
    Settle();
    ColorMaskSlider* l = e->Sliders[2];
    const float screenWidth = Engine::UI::RectOf(l->RangeBkg->Owner())->WorldRect().width;
    ASSERT_LT(screenWidth, BarWidth(l) * 0.8f) << "the bar is drawn smaller than its canvas width";
    const glm::vec2 handle = ScreenOf(l->RangeHandle);
    const glm::vec2 to = handle - glm::vec2(0.3f * screenWidth, 0);
    ui->Drag(handle, to);
    RunOps();
    Settle();
    EXPECT_NEAR(Range("_l_range").y, 0.2f, 0.01f) << "the band's half-width follows the pointer";
    EXPECT_NEAR(ScreenOf(l->RangeHandle).x, to.x, 2.0f) << "the handle ends under the pointer";
}

TEST_F(ColorMaskPanelTest, DraggingTheBarMovesTheCentreOnly) {
    ColorMaskEditor* e = OpenMask();
    ASSERT_NE(e, nullptr);
    ColorMaskSlider* h = e->Sliders[0];
    const glm::vec3 start = Range("_h_range");
    const glm::vec2 from = h->BL() + glm::vec2(0.3f * BarWidth(h), h->Size().y / 2);
    ui->Drag(from, from + glm::vec2(0.2f * BarWidth(h), 0));
    RunOps();
    Settle();
    const glm::vec3 v = Range("_h_range");
    EXPECT_NEAR(v.x, start.x + 0.2f, 0.01f);
    EXPECT_FLOAT_EQ(v.y, start.y);
    EXPECT_FLOAT_EQ(v.z, start.z);
}

} // namespace

// A picked key colour moves the centres of the three ranges; its undo puts back the ranges as
// they were before the pick (not as the colour it restores would give), its redo the picked ones.
TEST_F(ColorMaskPanelTest, UndoingAPickedColourPutsTheRangesBack) {
    struct Case {
        const char* what;
        std::shared_ptr<Quorvel::Data::NData> prop;
    };
    const Case cases[] = {
        {"colour mask", std::make_shared<DataColorMask>(nullptr)},
        {"colour inner mask", std::make_shared<Quorvel::Data::DataInnerMask>(nullptr, std::vector<glm::vec2>{})},
    };
    const char* keys[3] = {"_h_range", "_s_range", "_l_range"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const glm::vec3 own[3] = {{0.31f, 0.1f, 0.1f}, {0.4f, 0.5f, 0.0f}, {0.6f, 0.5f, 0.0f}};
        for (int i = 0; i < 3; ++i) c.prop->Get<PVector3>(keys[i])->Set(own[i]);
        auto colour = c.prop->Get<Quorvel::Data::PColor>("_set_color");
        ASSERT_TRUE(colour);
        const size_t undos = UndoCount();

        // One opening of the picker: a pure green.
        auto& updater = Quorvel::Ops::DataUpdater::Main();
        updater.BeginParam(colour, true);
        colour->Color = Quorvel::Data::Color(0, 1, 0, 1);
        updater.UpdateParam([colour] { colour->Set(0.0f, true); });
        updater.EndParam(true);
        RunOps();
        ASSERT_EQ(UndoCount(), undos + 1);
        const glm::vec3 picked[3] = {{1.0f / 3.0f, 0.1f, 0.1f}, {1.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}};
        for (int i = 0; i < 3; ++i)
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(c.prop->Get<PVector3>(keys[i])->EvalVec3()[a], picked[i][a], 1e-4f) << keys[i] << a;

        Undo();
        EXPECT_EQ(colour->EvalColor().g, 1.0f);
        EXPECT_EQ(colour->EvalColor().r, 1.0f) << "the colour is white again";
        for (int i = 0; i < 3; ++i)
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(c.prop->Get<PVector3>(keys[i])->EvalVec3()[a], own[i][a], 1e-4f) << keys[i] << a;

        Quorvel::Ops::OPManager::Main().Redo();
        RunOps();
        EXPECT_EQ(colour->EvalColor().r, 0.0f);
        for (int i = 0; i < 3; ++i)
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(c.prop->Get<PVector3>(keys[i])->EvalVec3()[a], picked[i][a], 1e-4f) << keys[i] << a;
    }
}
