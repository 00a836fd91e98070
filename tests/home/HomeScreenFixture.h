/*
 * Puts a running user interface on top of LibraryTest. SetUp makes the harness, registers the
 * templates and creates the overlay; the screen itself appears when a test calls Open, so projects
 * it should list from the start have to be on disk by then. Input goes through the harness, and
 * the helpers step some frames after it so that the screen can react before it is read. Paths
 * given to Find, Shown and Tap's callers start below HomeCanvas/Frame. TearDown takes the
 * interface down first and the project data last.
 */
#pragma once
// The home screen built as the program builds it, driven through the toolkit's harness against
// a projects folder made in the test.
#include "HomeFixture.h"

#include "engine/app/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiHarness.h"
#include "core/PlayerConfig.h"
#include "core/StringTable/StringTable.h"
#include "shell/ShellFixture.h"
#include "ui/home/HomeTemplates.h"
#include "ui/home/UICanvasHome.h"
#include "ui/home/UIExplorerItemProject.h"
#include "ui/home/UIProjectManager.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/ShellTemplates.h"

namespace QvTest {

class HomeScreenTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        Engine::Application::ResetForTests();
        // A function static outlives this test and serves the later ones; a table that exists
        // already is kept.
        if (!Quorvel::StringTable::Instance()) static Quorvel::StringTable table(Quorvel::ELanguage::English);
        // Made before the templates are registered and the overlay is created, so that the overlay
        // has a harness to live in.
        ui = std::make_unique<Engine::UI::UiHarness>(1280, 720);
        Quorvel::UI::RegisterShellTemplates();
        Quorvel::UI::RegisterHomeTemplates();
        Quorvel::UI::UIOverlay::Create();
    }
    void TearDown() override {
        // Cleared while the harness still exists, so that its entries do not outlast their
        // objects.
        Quorvel::UI::ModalStack::Clear();
        ui.reset();
        Engine::Application::ResetForTests();
        Quorvel::UI::AppHooks::Reset();
        // Drops what a test has stored in the preferences, so that it does not carry over into the
        // next test.
        Engine::Prefs::DeleteAll();
        LibraryTest::TearDown();
    }

    // The home screen in `mode`, started and laid out.
    Quorvel::UI::UICanvasHome* Open(Quorvel::EHomeMode mode) {
        // Set before Create, because the screen picks its first view by the stored mode.
        Quorvel::PlayerConfig::SetHomeMode(mode);
        home = Quorvel::UI::UICanvasHome::Create();
        ui->Step(15);
        return home;
    }
    Quorvel::UI::UIProjectManager* Library() const { return Quorvel::UI::UIProjectManager::Instance(); }
    std::vector<Quorvel::UI::UIExplorerItemProject*> Tiles() const { return Library()->Tiles(); }
    std::vector<std::string> TileNames() const {
        std::vector<std::string> names;
        for (auto* t : Tiles()) names.push_back(t->Info().Name);
        return names;
    }
    long CountTiles(const std::string& name) const {
        const auto names = TileNames();
        return std::count(names.begin(), names.end(), name);
    }
    Quorvel::UI::UIExplorerItemProject* Tile(const std::string& name) const {
        // Compares the project's own name, not the text on the tile; the first match wins and null
        // means none.
        for (auto* t : Tiles())
            if (t->Info().Name == name) return t;
        return nullptr;
    }
    static Engine::SceneObject* Find(const std::string& path) {
        return Engine::UI::UiHarness::Find("HomeCanvas/Frame/" + path);
    }
    static bool Shown(const std::string& path) {
        Engine::SceneObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    void Tap(Engine::SceneObject* o) {
        // A failed ASSERT returns from Tap alone, and the calling test goes on.
        ASSERT_NE(o, nullptr);
        ui->Tap(o);
        ui->Step(3);
    }
    // Taps the overlay menu's entry that shows `text`.
    bool TapMenu(const std::string& text) {
        // Labels are tapped where they are drawn, so the menu has to reach its final place first.
        ui->Advance(0.6); // the menu slides in
        ui->Step(2);
        Engine::SceneObject* overlay = Engine::UI::UiHarness::Find("UIOverlay");
        if (!overlay) return false;
        // False means that no visible entry has exactly this text; tests also use that to prove
        // that an entry is absent.
        for (Engine::UI::Label* l : overlay->GetComponentsInChildren<Engine::UI::Label>())
            if (l->Text() == text && l->Owner()->ActiveInHierarchy()) {
                ui->Tap(l->Owner());
                ui->Step(3);
                return true;
            }
        return false;
    }
    // Waits a fixed number of frames and does not check that the loading is done.
    void WaitLoading(int frames = 40) { ui->Step(frames); }

    std::unique_ptr<Engine::UI::UiHarness> ui;
    // A plain pointer without ownership, null until Open; some tests use that to tell a first pass
    // from a later one.
    Quorvel::UI::UICanvasHome* home = nullptr;
};

} // namespace QvTest
