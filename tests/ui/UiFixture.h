/*
 * Gives UI tests a clean application, a harness that plays the screen and the input, and one
 * canvas to build on. SetUp resets the application before it makes the harness and the canvas, and
 * TearDown undoes this in the opposite order. A test adds rects with the helpers, steps the
 * harness so that layout catches up, and compares the resulting rects within a tolerance.
 */
#pragma once
// A fresh scene with one screen-space canvas of 800 x 600 pixels, driven through the harness.
#include "engine/app/Application.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace QvTest {

class UiTest : public ::testing::Test {
protected:
    // A derived fixture that overrides this has to call it first, since widgets need
    // `canvasObject` as their parent.
    void SetUp() override {
        Engine::Application::ResetForTests();
        ui = std::make_unique<Engine::UI::UiHarness>(800, 600);
        canvasObject = Engine::UI::CreateUiObject("Canvas", nullptr);
        canvas = canvasObject->AddComponent<Engine::UI::Canvas>();
        // One frame is run so that tests start from a canvas that has already been through an
        // update.
        ui->Step();
    }
    void TearDown() override {
        // The harness goes before the application state is reset; `canvasObject` and `canvas` must
        // not be used after this.
        ui.reset();
        Engine::Application::ResetForTests();
    }

    // A child rect under `parent` (the canvas when null) with an image that takes hits.
    Engine::UI::RectTransform* Box(const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                                   glm::vec2 pos, glm::vec2 size, Engine::SceneObject* parent = nullptr) {
        Engine::SceneObject* o = Engine::UI::CreateUiObject(name, parent ? parent : canvasObject);
        auto* r = o->GetComponent<Engine::UI::RectTransform>();
        r->SetAnchors(anchorMin, anchorMax);
        r->SetPivot(pivot);
        r->SetAnchoredPosition(pos);
        r->SetSizeDelta(size);
        o->AddComponent<Engine::UI::Image>();
        return r;
    }
    Engine::UI::RectTransform* Centered(const std::string& name, glm::vec2 pos, glm::vec2 size,
                                        Engine::SceneObject* parent = nullptr) {
        // Anchors and pivot are all the middle, so `pos` is the offset between the two centres:
        // pos {100, 0} with size {40, 20} on the 800 x 600 canvas gives the rect 480, 290, 40, 20.
        return Box(name, glm::vec2(0.5f), glm::vec2(0.5f), glm::vec2(0.5f), pos, size, parent);
    }

    std::unique_ptr<Engine::UI::UiHarness> ui;
    // Plain pointers into the scene, not owned by the fixture.
    Engine::SceneObject* canvasObject = nullptr;
    Engine::UI::Canvas* canvas = nullptr;
};

// Takes the lower-left corner and the size. The tolerance absorbs float rounding in the layout
// sums; pass a larger one for scaled canvases.
inline void ExpectRect(const Engine::UI::UiRect& got, float x, float y, float w, float h, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, x, tol);
    EXPECT_NEAR(got.y, y, tol);
    EXPECT_NEAR(got.width, w, tol);
    EXPECT_NEAR(got.height, h, tol);
}

} // namespace QvTest
