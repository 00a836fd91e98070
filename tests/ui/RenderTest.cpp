#include "UiFixture.h"
#include "UiShots.h"
#include "gpu/GpuTestContext.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/IconCache.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiLineRenderer.h"
#include "engine/ui/UiRenderer.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/RenderTexture.h"

#include <cmath>
#include <functional>

using namespace Engine;
using namespace Engine::UI;

namespace {

class UiRenderTest : public QvTest::UiTest {
protected:
    void SetUp() override {
        QvTest::UiTest::SetUp();
        if (!QvTest::SharedGfx()) GTEST_SKIP() << "no headless GL context";
        ui->SetScreenSize(320, 200);
    }
    std::vector<int> Pixel(const std::vector<unsigned char>& px, int x, int y) {
        return QvTest::PixelAt(std::vector<std::uint8_t>(px.begin(), px.end()), 320, x, y);
    }
};

TEST_F(UiRenderTest, ImagesTextIconsAndMasksInFewDraws) {
    RectTransform* red = Box("Red", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {60, 40});
    red->Owner()->GetComponent<Image>()->color = {1, 0, 0, 1};
    RectTransform* half = Box("Half", {0, 0}, {0, 0}, {0, 0}, {40, 10}, {60, 40});
    half->Owner()->GetComponent<Image>()->color = {0, 0, 1, 0.5f};
    RectTransform* icon = Box("Icon", {0, 0}, {0, 0}, {0, 0}, {120, 10}, {48, 48});
    icon->Owner()->GetComponent<Image>()->SetIcon(QvTest::PlusIcon("#00ff00"));
    SceneObject* text = CreateUiObject("Title", canvasObject);
    RectOf(text)->SetInsetAndSizeFromParentEdge(RectEdge::Top, 10, 60);
    RectOf(text)->SetAnchors({0, 1}, {1, 1});
    RectOf(text)->SetSizeDelta({-20, 60});
    auto* label = text->AddComponent<Label>();
    label->SetText("Quorvel 界面 Bold");
    label->fontSize = 28;
    label->alignment = HAlign::Center;
    // A masked strip: only its left 50 pixels show.
    RectTransform* mask = Box("Mask", {0, 0}, {0, 0}, {0, 0}, {200, 10}, {50, 40});
    mask->Owner()->AddComponent<RectMask2D>();
    mask->Owner()->GetComponent<Image>()->color = {0, 0, 0, 0};
    RectTransform* wide = Box("Wide", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 40}, mask->Owner());
    wide->Owner()->GetComponent<Image>()->color = {1, 1, 0, 1};
    ui->Step();

    std::vector<unsigned char> px;
    ASSERT_TRUE(ui->Capture(px, {0, 0, 0, 1}));
    ASSERT_TRUE(ui->SavePng(QvTest::ShotPath("render_basics.png")));
    QvTest::ExpectPixelNear(Pixel(px, 20, 20), {255, 0, 0, 255});
    QvTest::ExpectPixelNear(Pixel(px, 50, 20), {128, 0, 128, 255}, 2); // half blue over red
    QvTest::ExpectPixelNear(Pixel(px, 210, 20), {255, 255, 0, 255});
    QvTest::ExpectPixelNear(Pixel(px, 260, 20), {0, 0, 0, 255}); // clipped by the mask
    EXPECT_GT(Pixel(px, 144, 34 + 5)[1], 200) << "the icon's vertical stroke";
    // The title's ink lies in the top band.
    int ink = 0;
    for (int y = 130; y < 190; ++y)
        for (int x = 0; x < 320; ++x) ink += Pixel(px, x, y)[0] > 128;
    EXPECT_GT(ink, 300);
    EXPECT_LE(UiRenderer::LastStats().draws, 3); // white, icon atlas, text pages
}

TEST_F(UiRenderTest, RenderTargetsGroupsAndOwnMaterials) {
    // A render target shown as an image, at half opacity through a canvas group.
    auto rt = QvTest::FilledTarget(8, 8, {0, 1, 0, 1});
    RectTransform* view = Box("View", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 100});
    Component::DestroyImmediate(view->Owner()->GetComponent<Image>());
    auto* raw = view->Owner()->AddComponent<RawImage>();
    raw->texture = rt;
    view->Owner()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    // Two images sharing a template material: each draws with its own copy and its own values.
    auto tmpl = Material::Create("Quorvel/UI/default");
    tmpl->SetFloat("_volumeL", 0.25f);
    RectTransform* a = Box("A", {0, 0}, {0, 0}, {0, 0}, {150, 10}, {40, 40});
    RectTransform* b = Box("B", {0, 0}, {0, 0}, {0, 0}, {200, 10}, {40, 40});
    for (RectTransform* r : {a, b}) r->Owner()->GetComponent<Image>()->SetMaterial(tmpl);
    a->Owner()->GetComponent<Image>()->MaterialInstance()->SetFloat("_volumeL", 0.75f);
    b->Owner()->GetComponent<Image>()->color = {0, 0, 1, 1};
    EXPECT_FLOAT_EQ(tmpl->GetFloat("_volumeL"), 0.25f);
    EXPECT_FLOAT_EQ(b->Owner()->GetComponent<Image>()->MaterialInstance()->GetFloat("_volumeL"), 0.25f);
    EXPECT_NE(a->Owner()->GetComponent<Image>()->MaterialInstance(),
              b->Owner()->GetComponent<Image>()->MaterialInstance());
    ui->Step();
    std::vector<unsigned char> px;
    ASSERT_TRUE(ui->Capture(px, {0, 0, 0, 1}));
    QvTest::ExpectPixelNear(Pixel(px, 60, 60), {0, 128, 0, 255}, 2);
    QvTest::ExpectPixelNear(Pixel(px, 170, 30), {255, 255, 255, 255});
    QvTest::ExpectPixelNear(Pixel(px, 220, 30), {0, 0, 255, 255});
    EXPECT_EQ(UiRenderer::LastStats().draws, 3) << "the target, then one draw per own material";
}

TEST_F(UiRenderTest, SolidAndDashedLines) {
    SceneObject* lines = CreateUiObject("Lines", canvasObject);
    RectOf(lines)->SetAnchors({0, 0}, {0, 0});
    RectOf(lines)->SetPivot({0, 0});
    RectOf(lines)->SetSizeDelta({0, 0});
    // A 30-segment circle, solid, 3 pixels wide.
    auto* circle = CreateUiObject("Circle", lines)->AddComponent<UiLineRenderer>();
    RectOf(circle->Owner())->SetAnchors({0, 0}, {0, 0});
    RectOf(circle->Owner())->SetPivot({0, 0});
    std::vector<glm::vec2> pts;
    for (int i = 0; i < 30; ++i) {
        const float a = static_cast<float>(i) / 30.0f * 6.2831853f;
        pts.emplace_back(80 + 50 * std::cos(a), 100 + 50 * std::sin(a));
    }
    circle->SetPositions(pts);
    circle->loop = true;
    circle->width = 3;
    circle->color = {1, 0.6f, 0, 1};
    // A dashed rectangle, 2 pixels wide, dashes of 8 pixels (period 4 widths).
    auto* box = CreateUiObject("Box", lines)->AddComponent<UiLineRenderer>();
    RectOf(box->Owner())->SetAnchors({0, 0}, {0, 0});
    RectOf(box->Owner())->SetPivot({0, 0});
    box->SetPositions({{180, 40}, {300, 40}, {300, 160}, {180, 160}, {180, 40}});
    box->width = 2;
    box->textureMode = UiLineRenderer::TextureMode::Dashed;
    box->textureScale = 8;
    box->color = {1, 1, 1, 1};
    ui->Step();
    std::vector<unsigned char> px;
    ASSERT_TRUE(ui->Capture(px, {0, 0, 0, 1}));
    ASSERT_TRUE(ui->SavePng(QvTest::ShotPath("lines.png")));
    QvTest::ExpectPixelNear(Pixel(px, 130, 100), {255, 153, 0, 255}, 2); // on the circle at angle 0
    QvTest::ExpectPixelNear(Pixel(px, 80, 100), {0, 0, 0, 255});         // its centre stays empty
    // Along the bottom edge: the first 8 pixels of each 16 are drawn.
    QvTest::ExpectPixelNear(Pixel(px, 184, 40), {255, 255, 255, 255});
    QvTest::ExpectPixelNear(Pixel(px, 192, 40), {0, 0, 0, 255});
    QvTest::ExpectPixelNear(Pixel(px, 200, 40), {255, 255, 255, 255});
}

// The window's kept picture: redrawn only where something changed, and then the same as a whole
// drawing. A texture that got new pixels redraws where it is shown.
TEST_F(UiRenderTest, TheKeptPictureRedrawsOnlyWhatChangedAndMatchesAWholeDrawing) {
    RectTransform* left = Box("Left", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {60, 40});
    left->Owner()->GetComponent<Image>()->color = {1, 0, 0, 1};
    RectTransform* right = Box("Right", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {60, 40});
    right->Owner()->GetComponent<Image>()->color = {0, 0, 1, 1};
    auto shown = QvTest::FilledTarget(4, 4, {0, 1, 0, 1});
    RectTransform* view = Box("View", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {40, 40});
    Component::DestroyImmediate(view->Owner()->GetComponent<Image>());
    view->Owner()->AddComponent<RawImage>()->texture = shown;
    ui->Step();
    const glm::vec4 background(0.1f, 0.1f, 0.1f, 1.0f);
    auto kept = RenderTexture::Create(320, 200);
    int under = 0;
    auto draw = [&] {
        return UiRenderer::RenderChanges(kept, 320, 200, background, [&](const glm::ivec4&) { ++under; });
    };
    auto whole = [&] {
        std::vector<unsigned char> px;
        EXPECT_TRUE(UiRenderer::RenderToPixels(320, 200, background, px));
        return px;
    };
    EXPECT_EQ(draw(), 320L * 200L) << "a new target is drawn whole";
    EXPECT_EQ(under, 1);
    EXPECT_EQ(draw(), 0L) << "nothing changed";

    right->Owner()->GetComponent<Image>()->color = {1, 1, 0, 1}; // set directly, as widgets do
    const long moved = draw();
    EXPECT_GT(moved, 60L * 40L);
    EXPECT_LT(moved, 70L * 50L) << "only the changed box";
    EXPECT_EQ(kept->ReadRGBA8(), whole());

    left->SetAnchoredPosition({30, 20});
    EXPECT_LT(draw(), 90L * 60L) << "the old and the new place of the moved box";
    EXPECT_EQ(kept->ReadRGBA8(), whole());

    Graphics::SetRenderTarget(shown);
    Graphics::ClearRenderTarget(false, true, {1, 0, 1, 1}); // new pixels in a shown picture
    Graphics::SetRenderTarget(nullptr);
    const long picture = draw();
    EXPECT_GE(picture, 40L * 40L);
    EXPECT_LT(picture, 50L * 50L);
    EXPECT_EQ(kept->ReadRGBA8(), whole());
    QvTest::ExpectPixelNear(Pixel(kept->ReadRGBA8(), 120, 120), {255, 0, 255, 255});
}

} // namespace

namespace {

// Where the changed parts lie apart, only they are redrawn: a thin line crossing a thin strip
// redraws the two, not the box around both; a part that goes does not mark the ones drawn after it.
TEST_F(UiRenderTest, TheKeptPictureRedrawsChangedPartsApartAndIgnoresShiftedOnes) {
    RectTransform* first = Box("First", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10});
    first->Owner()->GetComponent<Image>()->color = {0, 1, 0, 1};
    RectTransform* strip = Box("Strip", {0, 0}, {0, 0}, {0, 0}, {10, 50}, {300, 4});
    strip->Owner()->GetComponent<Image>()->color = {1, 0, 0, 1};
    RectTransform* line = Box("Line", {0, 0}, {0, 0}, {0, 0}, {150, 40}, {2, 120});
    line->Owner()->GetComponent<Image>()->color = {0, 0, 1, 1};
    RectTransform* last = Box("Last", {0, 0}, {0, 0}, {0, 0}, {250, 150}, {40, 30});
    last->Owner()->GetComponent<Image>()->color = {1, 1, 1, 1};
    ui->Step();
    const glm::vec4 background(0.1f, 0.1f, 0.1f, 1.0f);
    auto kept = RenderTexture::Create(320, 200);
    auto draw = [&] { return UiRenderer::RenderChanges(kept, 320, 200, background, {}); };
    auto whole = [&] {
        std::vector<unsigned char> px;
        EXPECT_TRUE(UiRenderer::RenderToPixels(320, 200, background, px));
        return px;
    };
    draw();

    strip->Owner()->GetComponent<Image>()->color = {1, 1, 0, 1};
    line->SetAnchoredPosition({160, 40});
    EXPECT_LT(draw(), 2L * (310L * 8L + 16L * 126L)) << "the strip and the line's two places, not their box";
    EXPECT_EQ(kept->ReadRGBA8(), whole());

    first->Owner()->SetActive(false);
    EXPECT_LT(draw(), 20L * 20L) << "only where the first part was";
    EXPECT_EQ(kept->ReadRGBA8(), whole());

    first->Owner()->SetActive(true);
    last->Owner()->GetComponent<Image>()->color = {0, 1, 1, 1};
    EXPECT_LT(draw(), 20L * 20L + 50L * 40L) << "the first part's place and the changed last one";
    EXPECT_EQ(kept->ReadRGBA8(), whole());
}

} // namespace

namespace {

// Two kept pictures (the window's and the harness's) each see every change: drawing one does not
// take a changed texture away from the other. The harness's capture, kept and read back only
// where it changed, equals a whole drawing after each change.
TEST_F(UiRenderTest, KeptPicturesApartEachSeeEveryChangeAndTheCaptureMatchesAWholeDrawing) {
    RectTransform* box = Box("Box", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {60, 40});
    box->Owner()->GetComponent<Image>()->color = {1, 0, 0, 1};
    auto shown = QvTest::FilledTarget(4, 4, {0, 1, 0, 1});
    RectTransform* view = Box("View", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {40, 40});
    Component::DestroyImmediate(view->Owner()->GetComponent<Image>());
    view->Owner()->AddComponent<RawImage>()->texture = shown;
    ui->Step();
    const glm::vec4 background(0.1f, 0.1f, 0.1f, 1.0f);
    auto window = RenderTexture::Create(320, 200);
    auto drawWindow = [&] { return UiRenderer::RenderChanges(window, 320, 200, background, {}); };
    auto whole = [&] {
        std::vector<unsigned char> px;
        EXPECT_TRUE(UiRenderer::RenderToPixels(320, 200, background, px));
        return px;
    };
    std::vector<unsigned char> captured;
    drawWindow();
    ASSERT_TRUE(ui->Capture(captured, background));
    EXPECT_EQ(captured, whole());

    Graphics::SetRenderTarget(shown);
    Graphics::ClearRenderTarget(false, true, {1, 0, 1, 1}); // new pixels in a shown picture
    Graphics::SetRenderTarget(nullptr);
    EXPECT_GE(drawWindow(), 40L * 40L) << "the window redraws the picture";
    ASSERT_TRUE(ui->Capture(captured, background));
    EXPECT_EQ(captured, whole()) << "the capture redraws it too";
    QvTest::ExpectPixelNear(Pixel(captured, 120, 120), {255, 0, 255, 255});
    EXPECT_EQ(drawWindow(), 0L) << "the window saw the change once";

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"a colour",
         [&] {
             box->Owner()->GetComponent<Image>()->color = {0, 0, 1, 1};
         }},
        {"a move",
         [&] {
             box->SetAnchoredPosition({200, 120});
         }},
        {"a part gone", [&] { box->Owner()->SetActive(false); }},
        {"a part back", [&] { box->Owner()->SetActive(true); }},
    };
    for (const Step& s : steps) {
        s.change();
        ASSERT_TRUE(ui->Capture(captured, background)) << s.what;
        EXPECT_EQ(captured, whole()) << s.what;
    }
    // Another background is a picture of its own, drawn whole.
    ASSERT_TRUE(ui->Capture(captured, {0, 0, 0, 1}));
    EXPECT_EQ(QvTest::PixelAt(std::vector<std::uint8_t>(captured.begin(), captured.end()), 320, 300, 5),
              (std::vector<int>{0, 0, 0, 255}));
}

} // namespace

namespace {

// A changed part that lies on an opaque upright panel is redrawn from that panel up: what the panel
// hides is left out, and the pixels equal a whole drawing. A panel that lets anything through
// (translucent, turned) hides nothing.
TEST_F(UiRenderTest, AChangeOnAnOpaquePanelRedrawsFromThePanelUpWithTheSamePixels) {
    struct Case {
        const char* what;
        float alpha;
        float turn; // degrees
        int quads;  // drawn for the change (under the panel, the panel, the picture, the text over it)
    };
    const Case cases[] = {
        {"an opaque panel hides what lies under it", 1.0f, 0.0f, 3},
        {"a translucent panel hides nothing", 0.9f, 0.0f, 4},
        {"a turned panel hides nothing", 1.0f, 10.0f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) { // a fresh canvas for each
            TearDown();
            SetUp();
        }
        RectTransform* wide = Box("Wide", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {320, 200});
        wide->Owner()->GetComponent<Image>()->color = {0.2f, 0.4f, 0.6f, 0.5f};
        RectTransform* panel = Box("Panel", {0, 0}, {0, 0}, {0, 0}, {40, 30}, {240, 150});
        panel->Owner()->GetComponent<Image>()->color = {0.15f, 0.16f, 0.17f, c.alpha};
        panel->Owner()->SetLocalRotation(glm::angleAxis(glm::radians(c.turn), glm::vec3(0, 0, 1)));
        auto shown = QvTest::FilledTarget(4, 4, {0, 1, 0, 0.5f});
        RectTransform* view = Box("View", {0, 0}, {0, 0}, {0, 0}, {120, 80}, {40, 40});
        Component::DestroyImmediate(view->Owner()->GetComponent<Image>());
        view->Owner()->AddComponent<RawImage>()->texture = shown;
        SceneObject* text = CreateUiObject("Name", canvasObject);
        RectOf(text)->SetAnchors({0, 0}, {0, 0});
        RectOf(text)->SetPivot({0, 0});
        RectOf(text)->SetAnchoredPosition({125, 95});
        RectOf(text)->SetSizeDelta({30, 12});
        auto* label = text->AddComponent<Label>();
        label->SetText("a");
        label->fontSize = 10;
        ui->Step();
        const glm::vec4 background(0.1f, 0.1f, 0.1f, 1.0f);
        auto kept = RenderTexture::Create(320, 200);
        UiRenderer::RenderChanges(kept, 320, 200, background, {});

        Graphics::SetRenderTarget(shown);
        Graphics::ClearRenderTarget(false, true, {1, 0, 1, 0.75f}); // new pixels in the shown picture
        Graphics::SetRenderTarget(nullptr);
        EXPECT_LT(UiRenderer::RenderChanges(kept, 320, 200, background, {}), 50L * 50L);
        EXPECT_EQ(UiRenderer::LastStats().quads, c.quads);
        std::vector<unsigned char> px;
        ASSERT_TRUE(UiRenderer::RenderToPixels(320, 200, background, px));
        EXPECT_EQ(kept->ReadRGBA8(), px);
    }
}

} // namespace
