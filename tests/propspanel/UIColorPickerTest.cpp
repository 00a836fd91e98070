// The colour picker through the harness: the swatch opens the wheel, ring and square drags, typed
// channel values, keyed colours and the eyedropper, each opening one undoable edit. (Runs after
// EditorPanelTest in this program: that test fails when a panel fixture ran before it in-process.)
#include "PanelFixture.h"
#include "RowProbe.h"

#include "engine/gpu/Texture.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "media/QVAssetImage.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/params/PColor.h"
#include "model/params/PKeyFrame.h"
#include "model/params/ParamServices.h"
#include "model/params/expr/ColorConversion.h"
#include "ui/props/UIColorPicker.h"
#include "ui/props/UIColorSlider.h"
#include "ui/props/UIColorTexPicker.h"
#include "ui/viewport/UIScreenMagnifier.h"
#include "ui/props/UIColorWheel.h"
#include "ui/props/UIParamColor.h"
#include "ui/props/UIParamItemAnim.h"

#include <cmath>
#include <numbers>

using namespace QvTest;
using namespace Quorvel::Data;
using Quorvel::UI::UIColorPicker;
using Quorvel::UI::UIColorWheel;

namespace {

class ColorPickerTest : public ProbePanelTest {
protected:
    void SetUp() override {
        ProbePanelTest::SetUp();
        showSwatch(layer);
    }
    // The probe's colour row on `node`, shown with its swatch.
    void showSwatch(const std::shared_ptr<Node>& node) {
        color = probe->AddParam(std::make_shared<PColor>("_fill_color", 0.8f, 0.2f, 0.2f, 1.0f, nullptr, probe.get()));
        Select(node);
        swatch = dynamic_cast<Quorvel::UI::UIParamColor*>(ParamRow(RowOf(probe), "_fill_color")->UIParams.at(0));
        ASSERT_NE(swatch, nullptr);
    }
    UIColorPicker* OpenWheel() {
        ui->Tap(Engine::UI::UiHarness::CenterOf(swatch->ColorBkg->Owner()));
        Settle();
        return UIColorPicker::Existing();
    }
    Hsv HsvNow() const { return RgbToHsv({color->Color.r, color->Color.g, color->Color.b}); }
    static glm::vec2 OnRing(UIColorWheel* w, float hue, float r = 0.85f) {
        return UIColorWheel::Polar2XY({hue, r}, Engine::UI::RectOf(w->BkgH->Owner()));
    }
    static glm::vec2 InSquare(UIColorWheel* w, float s, float v) {
        const auto r = Engine::UI::RectOf(w->BkgSB->Owner())->WorldRect();
        return {r.x + s * r.width, r.y + v * r.height};
    }
    Quorvel::Ops::OPManager& Ops() { return Quorvel::Ops::OPManager::Main(); }
    void Close(UIColorPicker* picker) {
        ui->Tap({895.0f, 895.0f}); // the close area, far from the panel
        Settle();
        ASSERT_FALSE(UIColorPicker::IsShown()) << (picker ? "closed" : "");
        RunOps();
    }

    // An image layer of `width` x `height` pixels `px` (RGBA, rows from the top) in the project,
    // the probe on it, and the swatch's eyedropper opened for a colour from its own image.
    UIColorPicker* EyedropperOnImage(int width, int height, const std::vector<std::uint8_t>& px) {
        imageAsset = std::make_shared<Quorvel::Native::QVAssetImage>();
        auto& asset = imageAsset;
        asset->Width = width;
        asset->Height = height;
        asset->Texture = Engine::Texture2D::Create(width, height);
        if (!asset->Texture->LoadRawData(px.data(), px.size())) return nullptr;
        auto image = Node::New<Quorvel::Logic::NodeMediaImage>(asset);
        image->TimeLine->Duration = image->TimeLine->End = 4.0f;
        root->AddChild(image);
        AttachProbe(image);
        showSwatch(image);
        color->PickSourceOnly = true;
        ui->Tap(Engine::UI::UiHarness::CenterOf(swatch->Picker));
        Settle();
        UIColorPicker* picker = UIColorPicker::Existing();
        return picker && picker->Mode() == UIColorPicker::EMode::TexturePicker ? picker : nullptr;
    }

    std::shared_ptr<Quorvel::Native::QVAssetImage> imageAsset; // the eyedropper's image
    std::shared_ptr<PColor> color;
    Quorvel::UI::UIParamColor* swatch = nullptr;
};

TEST_F(ColorPickerTest, TheSwatchOpensTheWheelAndTheColourRendersAsPickedUntilItCloses) {
    UIColorPicker* picker = OpenWheel();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(UIColorPicker::IsShown());
    EXPECT_EQ(picker->Mode(), UIColorPicker::EMode::ColorWheel);
    EXPECT_TRUE(picker->ColorWheel->Owner()->ActiveSelf());
    EXPECT_FALSE(picker->TexPicker->Owner()->ActiveSelf());
    EXPECT_TRUE(ParamServices::Get().ColorPickerShowing());
    EXPECT_NEAR(picker->ColorWheel->PrevColor->color.r, 0.8f, 1e-5f);
    // The eyedropper button of the row opens the other mode of the same picker.
    picker->OnClickPicker();
    EXPECT_EQ(picker->Mode(), UIColorPicker::EMode::TexturePicker);
    EXPECT_FALSE(picker->ColorWheel->Owner()->ActiveSelf());
    EXPECT_TRUE(picker->TexPicker->Owner()->ActiveSelf());
    picker->OnClickPicker();
    Close(picker);
    EXPECT_FALSE(ParamServices::Get().ColorPickerShowing());
    // Escape closes it too.
    OpenWheel();
    ASSERT_TRUE(UIColorPicker::IsShown());
    EXPECT_TRUE(Quorvel::UI::ModalStack::CloseTop());
    EXPECT_FALSE(UIColorPicker::IsShown());
    EXPECT_EQ(Quorvel::UI::ModalStack::Count(), 0);
    EXPECT_NEAR(color->Color.r, 0.8f, 1e-5f) << "nothing touched, nothing changed";
}

TEST_F(ColorPickerTest, ADragFromTheRingChangesOnlyTheHueAndTheOpeningIsOneUndoStep) {
    UIColorPicker* picker = OpenWheel();
    UIColorWheel* w = picker->ColorWheel;
    const Hsv before = HsvNow();
    // From the ring at hue 1/3 right into the square: the hue follows the pointer's angle only.
    const glm::vec2 from = OnRing(w, 1.0f / 3.0f);
    ui->Drag(from, InSquare(w, 0.5f, 0.5f) + glm::vec2(-1.0f, 1.0f), 10);
    Settle();
    const Hsv after = HsvNow();
    EXPECT_NEAR(after.s, before.s, 1e-3f);
    EXPECT_NEAR(after.v, before.v, 1e-3f);
    EXPECT_NEAR(after.h, 0.375f, 0.02f) << "up and left of the centre";
    EXPECT_NEAR(w->CurColor->color.g, color->Color.g, 1e-6f) << "the swatch shows it";
    Close(picker);
    EXPECT_EQ(Ops().UndoCount(), 1u);
    EXPECT_NEAR(RgbToHsv({swatch->ColorBkg->color.r, swatch->ColorBkg->color.g, swatch->ColorBkg->color.b}).h, after.h,
                1e-3f)
        << "the row shows the picked colour";
    Ops().Undo();
    RunOps();
    EXPECT_NEAR(color->Color.r, 0.8f, 1e-4f);
    EXPECT_NEAR(color->Color.g, 0.2f, 1e-4f);
}

TEST_F(ColorPickerTest, ADragFromTheSquareChangesOnlySaturationAndBrightnessClampedToTheSquare) {
    UIColorPicker* picker = OpenWheel();
    UIColorWheel* w = picker->ColorWheel;
    const float hue = HsvNow().h;
    ui->Drag(InSquare(w, 0.5f, 0.5f), OnRing(w, 0.6f, 0.95f) + glm::vec2(0.0f, 400.0f), 10);
    Settle();
    const Hsv after = HsvNow();
    EXPECT_NEAR(after.h, hue, 1e-3f);
    EXPECT_NEAR(after.v, 1.0f, 1e-4f) << "above the square: full brightness";
    EXPECT_GE(after.s, 0.0001f);
    // A plain tap in the square picks that point.
    ui->Tap(InSquare(w, 0.25f, 0.75f));
    Settle();
    EXPECT_NEAR(HsvNow().s, 0.25f, 0.02f);
    EXPECT_NEAR(HsvNow().v, 0.75f, 0.02f);
    Close(picker);
    EXPECT_EQ(Ops().UndoCount(), 1u) << "one opening, one step";
}

TEST_F(ColorPickerTest, TypedChannelValuesFollowTheSliderUnits) {
    UIColorPicker* picker = OpenWheel();
    UIColorWheel* w = picker->ColorWheel;
    auto* hue = w->Sliders[0];
    ui->Tap(Engine::UI::UiHarness::CenterOf(hue->Info->Owner()));
    Settle();
    ASSERT_TRUE(hue->InputField->Owner()->ActiveSelf());
    hue->OnSet("180");
    EXPECT_NEAR(HsvNow().h, 0.5f, 1e-3f);
    EXPECT_EQ(hue->Info->Text(), "180");
    EXPECT_FALSE(hue->InputField->Owner()->ActiveSelf());
    hue->OnSet("abc");
    EXPECT_NEAR(HsvNow().h, 0.0001f, 1e-4f) << "not a whole number counts as 0, which the clamp lifts";
    // RGB type: each slider is one channel; the alpha reads times 100 in both types.
    const float r = color->Color.r, b = color->Color.b;
    w->OnRGB();
    EXPECT_TRUE(w->RGBText->bold);
    EXPECT_EQ(w->Sliders[0]->Label->Text(), "R");
    EXPECT_EQ(w->Sliders[1]->Label->Text(), "G");
    EXPECT_EQ(w->Sliders[3]->Label->Text(), "A");
    w->Sliders[1]->OnSet("51");
    EXPECT_NEAR(color->Color.g, 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(color->Color.r, r);
    EXPECT_FLOAT_EQ(color->Color.b, b);
    w->Sliders[3]->Slider->SetValue(0.42f);
    EXPECT_NEAR(color->Color.a, 0.42f, 1e-5f);
    EXPECT_EQ(w->Sliders[3]->Info->Text(), "42");
    w->OnHSB(); // the type stays for the next opening
    Close(picker);
}

TEST_F(ColorPickerTest, AKeyedColourGetsItsKeyAtThePlayHeadUpdated) {
    color->ForceAddKeyFrame(0.0f)->SetExtra(Color(0.8f, 0.2f, 0.2f, 1.0f));
    color->ForceAddKeyFrame(0.5f)->SetExtra(Color(0.1f, 0.1f, 0.9f, 1.0f));
    layer->LocalTime = layer->CCurTime = 5.0f;
    Select(layer);
    swatch = dynamic_cast<Quorvel::UI::UIParamColor*>(ParamRow(RowOf(probe), "_fill_color")->UIParams.at(0));
    UIColorPicker* picker = OpenWheel();
    ASSERT_TRUE(color->Expanded) << "a keyed row opens before the picker";
    EXPECT_NEAR(picker->ColorWheel->PrevColor->color.b, 0.9f, 1e-3f) << "starts from the colour at the play head";
    picker->ColorWheel->Sliders[0]->OnSet("120");
    Close(picker);
    ASSERT_EQ(color->KeyFrames.size(), 2u) << "the key at the play head is updated, not doubled";
    const Color* k = color->KeyFrames[1]->GetExtraColor();
    ASSERT_NE(k, nullptr);
    const Hsv keyed = RgbToHsv({k->r, k->g, k->b});
    EXPECT_NEAR(keyed.h, 1.0f / 3.0f, 1e-3f);
}

TEST_F(ColorPickerTest, TheEyedropperPicksFromTheLayersOwnImageForASourceColour) {
    // Rows from the top: red, green, blue.
    std::vector<std::uint8_t> px;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            for (int c = 0; c < 4; ++c) px.push_back(c == 3 || c == row ? 255 : 0);
    UIColorPicker* picker = EyedropperOnImage(3, 3, px);
    ASSERT_NE(picker, nullptr);
    Quorvel::UI::UIColorTexPicker* t = picker->TexPicker;
    EXPECT_EQ(t->Picture(), imageAsset->Texture) << "used in place";
    EXPECT_FALSE(t->PictureMadeHere());
    const auto r = Engine::UI::RectOf(t->Owner())->WorldRect();
    ui->Tap({r.x + 2.0f, r.y + 2.0f}); // bottom left
    Settle();
    EXPECT_NEAR(color->Color.b, 1.0f, 1e-5f);
    EXPECT_NEAR(color->Color.r, 0.0f, 1e-5f);
    EXPECT_TRUE(t->PosIndicator->Owner()->ActiveSelf());
    // The pick scales to the last texel and cuts toward zero: below the top edge is the middle row.
    ui->Tap({r.x + 2.0f, r.y + r.height - 2.0f});
    Settle();
    EXPECT_NEAR(color->Color.g, 1.0f, 1e-5f);
    EXPECT_NEAR(color->Color.b, 0.0f, 1e-5f);
    // While a drag picks, the loupe shows the picture next to the pointer; it goes at the end.
    ui->Press({r.x + 2.0f, r.y + 2.0f});
    for (int i = 1; i <= 6; ++i) ui->Move({r.x + 2.0f + i * 6.0f, r.y + 2.0f});
    Settle();
    auto* loupe = Quorvel::UI::UIScreenMagnifier::Existing();
    ASSERT_NE(loupe, nullptr);
    EXPECT_TRUE(loupe->Shown());
    ui->Release();
    Settle();
    EXPECT_FALSE(loupe->Shown());
    Close(picker);
    EXPECT_EQ(Ops().UndoCount(), 1u);
    EXPECT_EQ(t->Picture(), nullptr);
}

// The eyedropper shows the picture at its own proportions, centred in its area, and picks across
// the whole of it.
TEST_F(ColorPickerTest, TheEyedropperKeepsThePicturesProportions) {
    for (const glm::ivec2 size : {glm::ivec2(32, 18), glm::ivec2(9, 16)}) {
        SCOPED_TRACE(size.x);
        // The left column red, the rest blue.
        std::vector<std::uint8_t> px;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                const std::uint8_t p[4] = {static_cast<std::uint8_t>(x == 0 ? 255 : 0), 0,
                                           static_cast<std::uint8_t>(x == 0 ? 0 : 255), 255};
                px.insert(px.end(), p, p + 4);
            }
        UIColorPicker* picker = EyedropperOnImage(size.x, size.y, px);
        ASSERT_NE(picker, nullptr);
        const auto r = Engine::UI::RectOf(picker->TexPicker->Owner())->WorldRect();
        const auto area = Engine::UI::RectOf(picker->TexPicker->Owner()->Parent())->WorldRect();
        EXPECT_NEAR(r.width / r.height, static_cast<float>(size.x) / size.y, 0.02f);
        EXPECT_LE(r.width, area.width);
        EXPECT_LE(r.height, area.height);
        EXPECT_NEAR(r.x + r.width / 2, area.x + area.width / 2, 1.0f) << "centred";
        // Its left edge is the picture's left column.
        ui->Tap({r.x + 1.0f, r.y + r.height / 2});
        Settle();
        EXPECT_NEAR(color->Color.r, 1.0f, 1e-5f);
        ui->Tap({r.x + r.width - 1.0f, r.y + r.height / 2});
        Settle();
        EXPECT_NEAR(color->Color.b, 1.0f, 1e-5f);
        Close(picker);
    }
}

TEST_F(ColorPickerTest, ShotOfTheWheel) {
    if (!QvTest::SharedGfx()) GTEST_SKIP() << "no headless GL context";
    UIColorPicker* picker = OpenWheel();
    ASSERT_NE(picker, nullptr);
    Settle(2);
    EXPECT_TRUE(ui->SavePng(ShotPath("panel-colour-picker.png")));
    Close(picker);
}

} // namespace
