#pragma once
// The application with the editor shell, driven through the UI harness on a 1280 x 800
// landscape screen (or the size a test asks for).
#include "app/AppFixture.h"
#include "app/InstallProgram.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHarness.h"
#include "engine/prefs/Prefs.h"
#include "ui/props/RegisterPropsPanel.h"
#include "ui/kit/ShellTemplates.h"
#include "ui/editor/panels/UITipManager.h"
#include "ui/editor/canvas/UICanvasApp.h"

#include <memory>
#include <string>

namespace QvTest {

using Quorvel::App;
using Quorvel::UI::UICanvasApp;

inline void ExpectRectNear(const Engine::UI::UiRect& r, float x, float y, float w, float h, float tol = 0.5f) {
    EXPECT_NEAR(r.x, x, tol);
    EXPECT_NEAR(r.y, y, tol);
    EXPECT_NEAR(r.width, w, tol);
    EXPECT_NEAR(r.height, h, tol);
}

class EditorTestBase : public QvTest::AppTestBase {
protected:
    void TearDown() override {
        if (app) Quit();
        ui.reset();
        QvTest::AppTestBase::TearDown();
    }

    // Starts the application with the editor on a `w` x `h` screen and waits until the editor
    // shows with its cover lifted.
    UICanvasApp* Open(int w = 1280, int h = 800, const std::string& project = "") {
        ui = std::make_unique<Engine::UI::UiHarness>(w, h);
        Quorvel::UI::RegisterShellTemplates(); // the menus and dialogs, as the program start does
        // The property panel's hooks (an earlier fixture of the program may have reset them),
        // then the editor's part of the program's wiring.
        Quorvel::UI::RegisterPropsPanel();
        Quorvel::ProgramParts parts;
        parts.editor = true;
        Quorvel::InstallProgram(parts);
        // The first-use tutorial would cover the editor while a test taps it: a test that wants
        // the tutorial says so.
        if (!offerTutorial) Engine::Prefs::SetInt(Quorvel::UI::UITipManager::SkipKey, 1);
        Create(project);
        for (int i = 0; i < 40 && !(Editor() && Editor()->IsShown() && Editor()->View()); ++i) ui->Step();
        ui->Step(30);
        return Editor();
    }
    static UICanvasApp* Editor() { return UICanvasApp::Instance(); }

    static Engine::SceneObject* Find(const std::string& path) { return Engine::UI::UiHarness::Find(path); }
    static Engine::UI::UiRect RectOf(const std::string& path) {
        Engine::SceneObject* o = Find(path);
        return o ? Engine::UI::RectOf(o)->WorldRect() : Engine::UI::UiRect{};
    }

    std::unique_ptr<Engine::UI::UiHarness> ui;
    bool offerTutorial = false;
};

} // namespace QvTest
