// Draws a sample panel (title, labels, buttons with and without an icon, a field being edited, a
// scroll view with a bar, a toggle, a slider and an open option list) and writes it to
// ui-shots/ for a person to look at; probes check the parts landed where laid out.
#include "UiFixture.h"
#include "UiShots.h"
#include "gpu/GpuTestContext.h"

#include "engine/ui/IconCache.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiRenderer.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

class SamplePanelTest : public QvTest::UiTest {
protected:
    void SetUp() override {
        QvTest::UiTest::SetUp();
        if (!QvTest::SharedGfx()) GTEST_SKIP() << "no headless GL context";
    }
};

void ExpectRectNear(SceneObject* o, float x, float y, float w, float h) {
    QvTest::ExpectRect(RectOf(o)->WorldRect(), x, y, w, h, 0.01f);
}

SceneObject* Place(SceneObject* o, float x, float yFromTop, float w, float h) {
    RectTransform* r = RectOf(o);
    r->SetAnchors({0, 1}, {0, 1});
    r->SetPivot({0, 1});
    r->SetAnchoredPosition({x, -yFromTop});
    r->SetSizeDelta({w, h});
    return o;
}

struct Panel {
    InputField* name;
    Dropdown* quality;
    Button* ok;
};

// The sample panel on the canvas (480 x 360 canvas units).
Panel BuildPanel(SceneObject* canvasObject) {
    Image* panel = UiControls::CreateImage(canvasObject, "Panel", {0.10f, 0.105f, 0.12f, 1});
    RectOf(panel->Owner())->StretchToParent();
    SceneObject* p = panel->Owner();

    Label* title = UiControls::CreateLabel(p, "Title", "Export settings", 20);
    title->bold = true;
    Place(title->Owner(), 16, 12, 300, 28);
    Label* hint = UiControls::CreateLabel(p, "Hint", "Name, quality and frame rate of the video.", 13);
    hint->color = UiControls::Colors().dimText;
    Place(hint->Owner(), 16, 40, 300, 20);

    Label* nameLabel = UiControls::CreateLabel(p, "NameLabel", "File name", 14);
    Place(nameLabel->Owner(), 16, 72, 90, 30);
    InputField* name = UiControls::CreateInputField(p, "Name", "Untitled");
    Place(name->Owner(), 110, 72, 190, 30);
    Label* qLabel = UiControls::CreateLabel(p, "QualityLabel", "Quality", 14);
    Place(qLabel->Owner(), 16, 112, 90, 30);
    Dropdown* quality = UiControls::CreateDropdown(p, "Quality",
                                                   {"Draft 480p", "Standard 720p", "High 1080p", "Master 4K"});
    Place(quality->Owner(), 110, 112, 190, 30);
    quality->SetValueWithoutNotify(2);
    Toggle* audio = UiControls::CreateToggle(p, "Audio", "Include audio");
    Place(audio->Owner(), 16, 156, 200, 24);
    audio->SetIsOn(true);
    Slider* fps = UiControls::CreateSlider(p, "Rate", 0, 2);
    Place(fps->Owner(), 16, 192, 284, 20);
    fps->SetValue(1.3f);

    ScrollRect* list = UiControls::CreateScrollView(p, "Recent");
    Place(list->Owner(), 316, 72, 148, 200);
    const char* names[] = {"intro.qv",    "teaser_v2.qv", "logo sting.qv", "travel 旅行.qv",
                           "birthday.qv", "loop.qv",      "demo reel.qv",  "titles.qv"};
    for (const char* n : names) {
        Label* row = UiControls::CreateLabel(list->content->Owner(), "Row", n, 14);
        row->Owner()->AddComponent<LayoutElement>()->preferredHeight = 30;
        row->wrap = false;
    }
    list->content->Owner()->GetComponent<VerticalLayoutGroup>()->padding = {10, 12, 4, 4};

    Button* cancel = UiControls::CreateButton(p, "Cancel", "Cancel");
    Place(cancel->Owner(), 160, 310, 140, 34);
    Button* ok = UiControls::CreateButton(p, "Export", "Export", QvTest::PlusIcon());
    Place(ok->Owner(), 316, 310, 148, 34);
    ok->Owner()->GetComponent<Image>()->color = UiControls::Colors().accent;

    return {name, quality, ok};
}

TEST_F(SamplePanelTest, LooksRight) {
    ui->SetScreenSize(480, 360);
    const Panel panel = BuildPanel(canvasObject);
    InputField* name = panel.name;
    Dropdown* quality = panel.quality;
    Button* ok = panel.ok;
    ui->Step(2);

    // Edit the name: a caret after the typed text.
    ui->Tap(name->Owner());
    ui->Type("summer_trip");
    ui->Step();
    ASSERT_TRUE(ui->SavePng(QvTest::ShotPath("sample_panel.png"), {0, 0, 0, 1}));
    const UiDrawStats closed = UiRenderer::LastStats();
    EXPECT_LE(closed.draws, 6) << "one canvas: a few batches";

    ui->Tap(quality->Owner());
    ASSERT_TRUE(quality->IsExpanded());
    ui->Step();
    ASSERT_TRUE(ui->SavePng(QvTest::ShotPath("sample_panel_options.png"), {0, 0, 0, 1}));
    // The panel's canvas alone still holds its option list (a layer nested in it); another
    // canvas is left out.
    SceneObject* other = CreateUiObject("Other", nullptr);
    other->AddComponent<Canvas>()->sortingOrder = 5;
    UiControls::CreateImage(other, "Cover", {1, 0, 0, 1});
    std::vector<unsigned char> alone;
    ASSERT_TRUE(ui->Capture(alone, {0, 0, 0, 1}, canvas));
    EXPECT_EQ(UiRenderer::LastStats().canvases, 3); // the panel, the list's blocker and the list
    SceneObject::DestroyImmediate(other);

    std::vector<unsigned char> px;
    ASSERT_TRUE(ui->Capture(px));
    auto at = [&](glm::vec2 s) {
        return QvTest::PixelAt(std::vector<std::uint8_t>(px.begin(), px.end()), 480, static_cast<int>(s.x),
                               static_cast<int>(s.y));
    };
    // The chosen option's row shows in the accent colour over the panel.
    SceneObject* chosen = quality->List()->FindChild("Content/Item 2");
    QvTest::ExpectPixelNear(at(UiHarness::CenterOf(chosen) + glm::vec2(80, 0)), {69, 133, 242, 255}, 3);
    // The export button keeps its accent too, left of its label.
    QvTest::ExpectPixelNear(at(UiHarness::CenterOf(ok->Owner()) + glm::vec2(-70, -14)), {69, 133, 242, 255}, 3);
}

TEST_F(SamplePanelTest, StaysSharpOnAHighDensityScreen) {
    ui->SetScreenSize(960, 720);
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {480, 360};
    const Panel panel = BuildPanel(canvasObject);
    ui->Step(2);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2.0f);
    ASSERT_TRUE(ui->SavePng(QvTest::ShotPath("sample_panel_2x.png"), {0, 0, 0, 1}));
    // The icon is rasterised for the pixels it covers, not the canvas units.
    auto* icon = panel.ok->Owner()->FindChild("Icon")->GetComponent<Image>();
    auto sprite = IconCache::Get(icon->IconPath(), 36, 36);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->pixelSize, glm::vec2(36, 36));
    ExpectRectNear(panel.ok->Owner(), 632, 32, 296, 68);
}

} // namespace
