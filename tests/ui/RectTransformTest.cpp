/*
 * Checks how anchors, pivots, offsets, scales and parents combine into world rects, and how those
 * rects together with sibling order, canvas order, groups and masks decide which object a screen
 * point hits. Boxes are placed on the fixture's 800 by 600 canvas, and the expected values are
 * screen pixels counted from the bottom left. After a change of canvas scale the tests call
 * Canvas::ForceUpdateCanvases() before reading rects, and the hit tests run a ui->Step() once
 * their objects are built. Several tests change one set of objects step by step, so later
 * expectations rest on the state left by earlier lines.
 */
#include "UiFixture.h"

#include "engine/ui/CanvasGroup.h"

using namespace Engine;
using namespace Engine::UI;
using QvTest::ExpectRect;

namespace {

// The size is added to the span between the anchors: with equal anchors it is the size itself,
// with stretched ones a difference, so -20 on the 800 wide canvas gives 780. The pivot is the
// point of the box that the position places: a pivot of 0.25 on a box 80 wide at the centre puts
// its left edge at 400 - 20 = 380.
struct RectCase {
    const char* name;
    float scale; // constant-pixel-size factor of the canvas
    glm::vec2 anchorMin, anchorMax, pivot, pos, size;
    UiRect expected; // world (screen pixels)
};

class RectTransformTest : public QvTest::UiTest {};

TEST_F(RectTransformTest, AnchorsPivotAndOffsetsGiveTheWorldRect) {
    const RectCase cases[] = {
        {"centred", 1, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {350, 250, 100, 100}},
        {"top-left corner", 1, {0, 1}, {0, 1}, {0, 1}, {5, -5}, {200, 50}, {5, 545, 200, 50}},
        {"bottom-right corner", 1, {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 40}, {690, 10, 100, 40}},
        {"top strip below an offset", 1, {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {0, 80}, {0, 490, 800, 80}},
        {"stretched minus 20", 1, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10, 780, 580}},
        {"pivot off centre", 1, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0, 0}, {80, 40}, {380, 270, 80, 40}},
        {"scaled canvas x2", 2, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50}, {20, 20, 100, 100}},
        {"scaled canvas, right half", 2, {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {400, 0, 400, 600}},
    };
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // At a factor of 2 the canvas is 400 by 300 units, so a box of 50 units covers 100 pixels
        // and the right half starts at pixel 400.
        scaler->scaleFactor = c.scale;
        RectTransform* r = Box(c.name, c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
        // Applies the new factor at once, as the rect is read without a frame in between.
        Canvas::ForceUpdateCanvases();
        ExpectRect(r->WorldRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        SceneObject::DestroyImmediate(r->Owner());
    }
}

TEST_F(RectTransformTest, OffsetsRoundTripAndSetSizeKeepsAnchors) {
    RectTransform* r = Box("b", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    r->SetOffsetMin({10, 20});
    r->SetOffsetMax({-30, -40});
    EXPECT_EQ(r->OffsetMin(), glm::vec2(10, 20));
    EXPECT_EQ(r->OffsetMax(), glm::vec2(-30, -40));
    // The offsets run from the anchored corners inwards: x from 10 to 800 - 30 = 770, y from 20 to
    // 600 - 40 = 560.
    ExpectRect(r->WorldRect(), 10, 20, 760, 540);
    r->SetHeight(100);
    EXPECT_EQ(r->AnchorMin(), glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(r->Height(), 100);
    RectTransform* child = Box("c", {0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 20}, r->Owner());
    // Anchors at a quarter and three quarters of the parent's 760 leave 380, and the size adds
    // nothing.
    EXPECT_FLOAT_EQ(child->Width(), 380);
    r->SetInsetAndSizeFromParentEdge(RectEdge::Top, 15, 60);
    // The top edge lies 15 below 600 and the height is 60, so y is 525; the horizontal placement
    // stays as it was.
    ExpectRect(r->WorldRect(), 10, 525, 760, 60);
}

TEST_F(RectTransformTest, ScalerModes) {
    auto* s = canvasObject->AddComponent<CanvasScaler>();
    s->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    s->referenceResolution = {850, 600};
    EXPECT_FLOAT_EQ(s->ComputeScale({1700, 1200}), 2.0f);
    EXPECT_FLOAT_EQ(s->ComputeScale({425, 900}), 0.5f); // matched on width
    s->landscapeReferenceResolution = {1800, 600};
    // A screen wider than tall is now measured against the landscape reference, while the tall one
    // below still uses 850 by 600.
    EXPECT_FLOAT_EQ(s->ComputeScale({1920, 1080}), 1920.0f / 1800.0f);
    EXPECT_FLOAT_EQ(s->ComputeScale({1080, 1920}), 1080.0f / 850.0f);
    s->matchWidthOrHeight = 1;
    // A match of 1 goes by height alone, where 0 went by width.
    EXPECT_FLOAT_EQ(s->ComputeScale({1080, 1920}), 1920.0f / 600.0f);
    // Expand fits the whole reference: the smaller of the two sides' scales, whatever the match.
    s->expand = true;
    s->landscapeReferenceResolution = {1280, 720};
    EXPECT_FLOAT_EQ(s->ComputeScale({1920, 1080}), 1.5f);
    EXPECT_FLOAT_EQ(s->ComputeScale({900, 720}), 900.0f / 1280.0f); // narrower than 16:9: by width
    EXPECT_FLOAT_EQ(s->ComputeScale({2560, 720}), 1.0f);            // wider: by height
    EXPECT_FLOAT_EQ(s->ComputeScale({720, 720}), 720.0f / 850.0f);  // square: the portrait reference
    s->expand = false;
    s->landscapeReferenceResolution = {1800, 600};

    s->matchWidthOrHeight = 0;
    ui->SetScreenSize(1600, 1200);
    // A landscape reference of zero counts as unset: this wide screen is matched to the 850 of the
    // other reference again.
    s->landscapeReferenceResolution = {0, 0};
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(canvas->ScaleFactor(), 1600.0f / 850.0f, 1e-5);
    // The canvas is measured in its own units, screen size divided by scale, while its world rect
    // stays in pixels.
    EXPECT_NEAR(canvas->Rect()->Width(), 850, 1e-3);
    ExpectRect(canvas->Rect()->WorldRect(), 0, 0, 1600, 1200, 1e-2f);

    s->uiScaleMode = ScaleMode::ConstantPixelSize;
    s->scaleFactor = 1.45f;
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.45f);
    EXPECT_NEAR(canvas->Rect()->Height(), 1200 / 1.45f, 1e-3);
}

TEST_F(RectTransformTest, ScreenToLocalFollowsRotationAndScale) {
    RectTransform* r = Centered("r", {0, 0}, {200, 100});
    r->SetLocalZRotation(90);
    r->SetLocalScale({2, 2});
    Canvas::ForceUpdateCanvases();
    glm::vec2 local;
    ASSERT_TRUE(r->ScreenToLocal({400, 300 + 40}, local));
    // The point lies 40 pixels above the centre; the quarter turn makes up the local x axis, and
    // the scale of 2 halves the distance to 20.
    EXPECT_NEAR(local.x, 20, 1e-3);
    EXPECT_NEAR(local.y, 0, 1e-3);
    const auto c = r->WorldCorners(); // rotated a quarter turn: bottom-left lands bottom-right
    EXPECT_NEAR(c[0].x, 500, 1e-3);
    EXPECT_NEAR(c[0].y, 100, 1e-3);
    // 190 pixels up is 95 along the local x axis, within the half width of 100; 150 to the left is
    // 75 along y, beyond the half height of 50.
    EXPECT_TRUE(r->ContainsScreenPoint({400, 490}));
    EXPECT_FALSE(r->ContainsScreenPoint({250, 300}));
    r->SetLocalScale({0, 0});
    // A scale of zero can't be inverted, so there is no local point to report.
    EXPECT_FALSE(r->ScreenToLocal({400, 300}, local));
}

TEST_F(RectTransformTest, ReparentWithAndWithoutKeepingWorldPosition) {
    RectTransform* a = Box("A", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 300});
    RectTransform* b = Box("B", {0, 0}, {0, 0}, {0, 0}, {450, 50}, {300, 300});
    b->SetLocalScale({2, 2});
    RectTransform* child = Box("child", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {40, 20}, a->Owner());
    Canvas::ForceUpdateCanvases();
    ExpectRect(child->WorldRect(), 110, 110, 40, 20);

    child->SetParent(b, true);
    ExpectRect(child->WorldRect(), 110, 110, 40, 20);
    EXPECT_EQ(child->Owner()->Parent(), b->Owner());
    // Keeping the world rect under a parent scaled by 2 takes a local scale of 0.5 and an anchored
    // position of (-170, 30).
    EXPECT_FLOAT_EQ(child->LocalScale().x, 0.5f);

    child->SetParent(a, false);
    EXPECT_NEAR(child->AnchoredPosition().x, (110.0f - 450.0f) / 2.0f, 1e-3);
    // Without keeping the world position, those local values carry over to A unchanged, so the box
    // moves and stays at half size, 20 by 10.
    ExpectRect(child->WorldRect(), 100 + (110.0f - 450.0f) / 2.0f, 100 + 30, 20, 10);
}

TEST_F(RectTransformTest, SiblingOrderActiveAndGroupsDecideHits) {
    RectTransform* a = Centered("A", {0, 0}, {200, 200});
    RectTransform* b = Centered("B", {20, 0}, {200, 200});
    ui->Step();
    EXPECT_EQ(EventSystem::RaycastTop({400, 300}), b->Owner()); // later siblings are on top
    b->SetSiblingIndex(0);
    EXPECT_EQ(a->SiblingIndex(), 1);
    // The new order counts at once, without another step.
    EXPECT_EQ(EventSystem::RaycastTop({400, 300}), a->Owner());
    a->Owner()->SetActive(false);
    EXPECT_FALSE(a->Owner()->ActiveInHierarchy());
    EXPECT_EQ(EventSystem::RaycastTop({400, 300}), b->Owner());
    b->Owner()->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(EventSystem::RaycastTop({400, 300}), nullptr);

    a->Owner()->SetActive(true);
    auto* group = a->Owner()->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    RectTransform* inner = Centered("inner", {0, 0}, {50, 50}, a->Owner());
    inner->Owner()->GetComponent<Image>()->color.a = 0.5f;
    // The group's alpha multiplies the image's own: 0.5 * 0.5.
    EXPECT_FLOAT_EQ(inner->Owner()->GetComponent<Image>()->EffectiveAlpha(), 0.25f);
    EXPECT_EQ(EventSystem::RaycastTop({400, 300}), inner->Owner());
    group->blocksRaycasts = false;
    // The group takes A and its child out of the hit test, and B's image stopped being a target
    // above, so nothing is left.
    EXPECT_EQ(EventSystem::RaycastTop({400, 300}), nullptr);
}

TEST_F(RectTransformTest, OverlayAndPopupLayersDrawAndHitAboveTheEditor) {
    SceneObject* overlay = CreateUiObject("Overlay", nullptr);
    overlay->AddComponent<Canvas>()->sortingOrder = 10;
    RectTransform* top = Centered("Top", {0, 0}, {100, 100}, overlay);
    // A pop-up inside the editor canvas, lifted above the overlay by its own sorting order.
    RectTransform* host = Centered("Host", {0, 0}, {300, 300});
    SceneObject* layer = CreateUiObject("Popup", host->Owner());
    // Fills the host, so the menu's centre falls on the same screen point as the other boxes.
    RectOf(layer)->StretchToParent();
    auto* popup = layer->AddComponent<Canvas>();
    popup->overrideSorting = true;
    popup->sortingOrder = 20;
    RectTransform* menu = Centered("Menu", {0, 0}, {40, 40}, layer);
    ui->Step();
    EXPECT_EQ(EventSystem::RaycastTop({400, 300}), menu->Owner());
    // The three points peel off one layer each: the menu reaches x 420, the overlay's box 450 and
    // the host 550.
    EXPECT_EQ(EventSystem::RaycastTop({440, 300}), top->Owner());
    EXPECT_EQ(EventSystem::RaycastTop({520, 300}), host->Owner());
    const auto order = Canvas::DrawOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], canvas);
    EXPECT_EQ(order[2], popup);
}

TEST_F(RectTransformTest, RectMaskClipsHits) {
    RectTransform* view = Centered("View", {0, 0}, {100, 100});
    view->Owner()->AddComponent<RectMask2D>();
    // Leaves the content as the only target, so a hit on the view itself can't hide a clipping
    // mistake.
    view->Owner()->GetComponent<Image>()->raycastTarget = false;
    RectTransform* content = Centered("Content", {0, 0}, {400, 400}, view->Owner());
    ui->Step();
    EXPECT_EQ(EventSystem::RaycastTop({400, 300}), content->Owner());
    // Inside the content, which reaches x 600, but outside the mask, which ends at 450.
    EXPECT_EQ(EventSystem::RaycastTop({560, 300}), nullptr);
}

} // namespace
