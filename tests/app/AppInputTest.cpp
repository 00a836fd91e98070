// What the application object does with keys and screen changes from frame to frame.
#include "AppFixture.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Extension.h"
#include "engine/app/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiControls.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTransform.h"
#include "model/params/BaseParam.h"
#include "model/playback/FetchManager.h"
#include "ops/DataUpdater.h"

#include <cmath>

using namespace QvTest;
using Engine::Input;
using Engine::Key;

namespace {

// Presses `keys` in one frame (as the frame loop would see them), then releases them in the next.
void Tap(const std::vector<Key>& keys) {
    // The press and the release each get their own BeginFrame and scene update, so handlers for a
    // key going down and for a key coming up both have a frame to run in. The last BeginFrame
    // closes the release frame before the test goes on.
    Input::BeginFrame();
    for (Key k : keys) Input::SetKey(k, true);
    Engine::Scene::Update();
    Input::BeginFrame();
    for (Key k : keys) Input::SetKey(k, false);
    Engine::Scene::Update();
    Input::BeginFrame();
}

// The shortcut, Space and arrow tests loop over this list, so each key is tried both where it
// should work and where it should be ignored. A state left out here goes untested in those three.
const EUIState kAllStates[] = {EUIState::Prop, EUIState::Curve, EUIState::Band, EUIState::Wiggle,    EUIState::Export,
                               EUIState::Home, EUIState::MINI,  EUIState::TP,   EUIState::Expression};

// Relies on the numeric order of EUIState: values up to 3 count as editor states. Reordering the
// enum changes what the shortcut, Space and arrow tests expect.
bool EditorState(EUIState s) { return static_cast<int>(s) <= 3; }

} // namespace

// Launches the application for each test and leaves one selected 10 s layer under the root, which
// the key tests edit, seek and play. A test that launches again has to add a new layer, because
// the old one belongs to the earlier project.
class AppInput : public AppTestBase {
protected:
    void SetUp() override {
        AppTestBase::SetUp();
        Launch();
        // A small preview keeps the redraws of every edit and seek cheap.
        Quorvel::OpenProject::Current()
            .Root->GetProp<Quorvel::Data::DataProjectSetting>()
            ->GetParam("_preview_resolution")
            ->Value = 3.0f;
        // Comes after the new value is in place, so that the output tree is reset at the small
        // preview size.
        Quorvel::OpenProject::Current().Output->ResetRTRecursive(false);
        layer = AddLayer(Quorvel::OpenProject::Current().Root, 10.0f);
        Quorvel::OpenProject::Current().Context->Node = layer;
    }
    // Two edits and one undo: one step to undo and one to redo.
    void HistoryOfTwoWithOneUndone() {
        // Emptying both stacks first makes the final counts depend only on the steps made here,
        // whatever an earlier pass of a loop left behind.
        App::OPMgr().ClearUndoStack();
        App::OPMgr().ClearRedoStack();
        auto opacity = layer->Transform()->GetParam("_opacity");
        opacity->Value = 1.0f; // each edit below changes the value: an edit that changes nothing is no step
        for (float v : {0.5f, 0.25f}) {
            // RunAll after each update carries the edit out before the next one begins. Opacity
            // goes from 1 to 0.5 to 0.25, which makes two steps; the undo then moves one of them
            // to the redo side.
            App::DataUpdater().UpdateParamImmediately(opacity, [&] { opacity->Value = v; });
            ASSERT_TRUE(App::OPMgr().RunAll());
        }
        App::OPMgr().Undo();
        ASSERT_TRUE(App::OPMgr().RunAll());
        ASSERT_EQ(App::OPMgr().UndoCount(), 1u);
        ASSERT_EQ(App::OPMgr().RedoCount(), 1u);
    }
    std::shared_ptr<Node> layer;
};

TEST_F(AppInput, UndoAndRedoShortcutsOnlyInTheEditorStates) {
    enum Effect { None, Undo, Redo };
    struct Case {
        const char* name;
        std::vector<Key> keys;
        Effect effect;
    } cases[] = {
        {"Ctrl+Z", {Key::LeftControl, Key::Z}, Undo},
        {"right Ctrl+Z", {Key::RightControl, Key::Z}, Undo},
        {"Ctrl+Y", {Key::LeftControl, Key::Y}, Redo},
        {"Ctrl+Shift+Z", {Key::LeftControl, Key::LeftShift, Key::Z}, Redo},
        {"Ctrl+right Shift+Z", {Key::RightControl, Key::RightShift, Key::Z}, Redo},
        {"Ctrl+Shift+Y", {Key::LeftControl, Key::RightShift, Key::Y}, Redo},
        {"Z", {Key::Z}, None},
        {"Shift+Z", {Key::LeftShift, Key::Z}, None},
        {"Y", {Key::Y}, None},
    };
    for (EUIState state : kAllStates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + Quorvel::ToString(state));
            // The history is built in Prop and the state under test is set only afterwards, so
            // each case starts from the same history whichever state it tries.
            Quorvel::OpenProject::Current().Context->SetUIState(EUIState::Prop);
            HistoryOfTwoWithOneUndone();
            Quorvel::OpenProject::Current().Context->SetUIState(state);
            Tap(c.keys);
            ASSERT_TRUE(App::OPMgr().RunAll());
            const Effect effect = EditorState(state) ? c.effect : None;
            // From one step on each side, an undo leaves 0 and 2, a redo leaves 2 and 0, and no
            // effect leaves 1 and 1. The sum stays 2, so the redo count can be checked as 2 -
            // undo.
            const size_t undo = effect == Undo ? 0 : effect == Redo ? 2 : 1;
            EXPECT_EQ(App::OPMgr().UndoCount(), undo);
            EXPECT_EQ(App::OPMgr().RedoCount(), 2 - undo);
        }
    }
}

TEST_F(AppInput, SpacePlaysAndStopsOnRelease) {
    for (EUIState state : kAllStates) {
        SCOPED_TRACE(Quorvel::ToString(state));
        // Playback left over from the pass before is stopped while in an editor state, and the
        // state under test is set last, so each pass begins at "_None".
        Quorvel::OpenProject::Current().Context->SetUIState(EUIState::Prop);
        Quorvel::OpenProject::Current().FetchMgr->StopPlaying(false);
        Quorvel::OpenProject::Current().FetchMgr->SetNode(layer);
        Quorvel::OpenProject::Current().Context->SetUIState(state);

        // The press and the release are written out instead of calling Tap, so that the playback
        // state can be checked between them.
        Input::BeginFrame();
        Input::SetKey(Key::Space, true);
        Engine::Scene::Update();
        EXPECT_EQ(Quorvel::OpenProject::Current().FetchMgr->State(), "_None") << "nothing on the press";
        Input::BeginFrame();
        Input::SetKey(Key::Space, false);
        Engine::Scene::Update();
        const bool playing = Quorvel::OpenProject::Current().FetchMgr->State() != "_None";
        EXPECT_EQ(playing, EditorState(state));

        // In the editor states this second tap has to stop what the first one started; in the
        // others nothing was playing and nothing may start.
        Tap({Key::Space});
        EXPECT_EQ(Quorvel::OpenProject::Current().FetchMgr->State(), "_None");
    }
}

TEST_F(AppInput, AFocusedTextFieldTakesSpaceAndArrows) {
    Quorvel::OpenProject::Current().Context->SetUIState(EUIState::Prop);
    Quorvel::OpenProject::Current().FetchMgr->StopPlaying(false);
    Quorvel::OpenProject::Current().FetchMgr->SetNode(layer);
    const float fps = Quorvel::ProjectConfig::Instance().FPS();
    // Local time is in seconds, so dividing by the frame rate puts the layer on frame 15 whatever
    // rate the project has.
    layer->LocalTime = 15.0f / fps;
    Engine::SceneObject* canvas = Engine::UI::CreateUiObject("Canvas", nullptr);
    canvas->AddComponent<Engine::UI::Canvas>();
    Engine::UI::InputField* field = Engine::UI::UiControls::CreateInputField(canvas, "Field");
    Engine::Scene::Update();
    field->ActivateInputField();
    // If the field had not taken the focus, the checks below would say nothing about it, so the
    // test stops here.
    ASSERT_TRUE(Engine::UI::EventSystem::Current()->IsTextFocus());
    for (Key k : {Key::Space, Key::Left, Key::Right}) Tap({k});
    EXPECT_EQ(Quorvel::OpenProject::Current().FetchMgr->State(), "_None") << "Space went to the field";
    EXPECT_EQ(layer->GetCurFrame(), 15);

    // The same key on the same layer, now with the focus given up: this shows that it was the
    // focus, and not the set-up, that kept Space from playing.
    field->DeactivateInputField();
    Tap({Key::Space});
    EXPECT_NE(Quorvel::OpenProject::Current().FetchMgr->State(), "_None") << "without the focus Space plays";
    Quorvel::OpenProject::Current().FetchMgr->StopPlaying(false);
    Engine::SceneObject::Destroy(canvas);
}

TEST_F(AppInput, AControlChordPressedAndReleasedWithinOneFrameCounts) {
    Quorvel::OpenProject::Current().Context->SetUIState(EUIState::Prop);
    HistoryOfTwoWithOneUndone();
    Engine::Scene::Update(); // the shortcuts are on the scene's event system from the first frame
    Input::BeginFrame();
    // All four changes fall between one BeginFrame and one update. By the time the scene is
    // updated neither key is held, so the chord can only be recognised from the changes and their
    // order, not from which keys are down.
    for (auto [k, down] :
         {std::pair{Key::LeftControl, true}, {Key::Z, true}, {Key::Z, false}, {Key::LeftControl, false}})
        Input::SetKey(k, down);
    Engine::Scene::Update();
    Input::BeginFrame();
    ASSERT_TRUE(App::OPMgr().RunAll());
    EXPECT_EQ(App::OPMgr().UndoCount(), 0u);
    EXPECT_EQ(App::OPMgr().RedoCount(), 2u);
}

TEST_F(AppInput, ArrowsStepOneFrameWithinTheLayer) {
    const float fps = Quorvel::ProjectConfig::Instance().FPS();
    ASSERT_GT(fps, 0.0f);
    // Frames count from 0, so the last one of the 10 s layer is round(10 * fps) - 1; at 25 frames
    // per second that is 249. The two cases at the ends expect the key to leave the frame where it
    // is.
    struct Case {
        int startFrame;
        Key key;
        int endFrame;
    } cases[] = {
        {15, Key::Right, 16},
        {15, Key::Left, 14},
        {0, Key::Left, 0}, // not before the start
        {static_cast<int>(std::lround(10.0f * fps)) - 1, Key::Right,
         static_cast<int>(std::lround(10.0f * fps)) - 1}, // nor past the end
    };
    for (EUIState state : kAllStates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.startFrame) + " in " + Quorvel::ToString(state));
            Quorvel::OpenProject::Current().Context->SetUIState(state);
            // Set again for each case, since the one before may have moved the layer. Frame 15 at
            // 25 frames per second is 0.6 s.
            layer->LocalTime = static_cast<float>(c.startFrame) / fps;
            Tap({c.key});
            const int expected = EditorState(state) ? c.endFrame : c.startFrame;
            EXPECT_EQ(layer->GetCurFrame(), expected);
        }
    }
}

TEST_F(AppInput, BackKeyOnPhones) {
    // Back goes home from Prop and Expression, closes an open panel on the home screen, and asks
    // to quit in Export, MINI and TP. The row with both panels open fixes their order: feedback
    // closes and settings stay.
    struct Case {
        EUIState state;
        bool feedback, settings;
        bool goesHome, closesFeedback, closesSettings, quits;
    } cases[] = {
        {EUIState::Prop, false, false, true, false, false, false},
        {EUIState::Expression, false, false, true, false, false, false},
        {EUIState::Home, true, true, false, true, false, false},
        {EUIState::Home, false, true, false, false, true, false},
        {EUIState::Export, false, false, false, false, false, true},
        {EUIState::MINI, false, false, false, false, false, true},
        {EUIState::TP, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quorvel::ToString(c.state));
        // The counters start at 0 for each case, so a hook called twice, or one that belongs to
        // another case, shows up in the checks.
        int home = 0, feedback = 0, settings = 0;
        auto& h = Quorvel::UI::AppHooks::Get();
        h.GoHome = [&] { ++home; };
        h.FeedbackOpen = [&] { return c.feedback; };
        h.SettingsOpen = [&] { return c.settings; };
        h.CloseFeedback = [&] { ++feedback; };
        h.CloseSettings = [&] { ++settings; };
        Quorvel::OpenProject::Current().Context->SetUIState(c.state);
        // The phone platform is set just around the tap and put back before the checks, so a
        // relaunch further down runs as on the desktop.
        Quorvel::Env::SetPlatform(Quorvel::EPlatform::Android);
        Tap({Key::Back});
        Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
        EXPECT_EQ(home, c.goesHome ? 1 : 0);
        EXPECT_EQ(feedback, c.closesFeedback ? 1 : 0);
        EXPECT_EQ(settings, c.closesSettings ? 1 : 0);
        EXPECT_EQ(Engine::Application::QuitRequested(), c.quits);
        // The application is reset so that the next case does not begin with a quit already
        // requested. The launch makes a new project, which needs its own layer.
        if (c.quits) {
            Engine::Application::ResetForTests();
            Launch();
            layer = AddLayer(Quorvel::OpenProject::Current().Root, 10.0f);
        }
    }
    // The desktop's Escape is no back key.
    Quorvel::OpenProject::Current().Context->SetUIState(EUIState::Export);
    // Export is a state in which the phone's Back asks to quit, so a desktop that reacted to the
    // key would show it here.
    Tap({Key::Back});
    EXPECT_FALSE(Engine::Application::QuitRequested());
}

TEST_F(AppInput, PhonesReadNoShortcuts) {
    HistoryOfTwoWithOneUndone();
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Android);
    Tap({Key::LeftControl, Key::Z});
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
    ASSERT_TRUE(App::OPMgr().RunAll());
    // On the desktop this chord takes the undo count from 1 to 0, so a count still at 1 means that
    // the keys were not read.
    EXPECT_EQ(App::OPMgr().UndoCount(), 1u);
}

// A phone's turn changes the width; a desktop window is also made taller or shorter alone.
TEST_F(AppInput, ScreenSizeChangesOfTenPixelsRelayOut) {
    int relayouts = 0;
    bool batchShown = false;
    Quorvel::UI::AppHooks::Get().ActivateEditor = [&](bool init) { relayouts += init ? 0 : 1; };
    Quorvel::UI::AppHooks::Get().BatchExportShown = [&] { return batchShown; };
    // The cases run in order and each is measured against the size last laid out, not the size of
    // the frame before: 1290 is only 1 pixel from 1289 but 10 from 1280, so it counts. A change
    // held back by a batch export is not lost; the same 700x1280 relays out once the export is no
    // longer shown. In the last case the height of 650 drops below the width of 700, which turns
    // the layout to landscape.
    struct Case {
        int width, height;
        bool batch;
        int relayouts; // total so far
        Quorvel::EOrientation orientation;
    } cases[] = {
        {1289, 720, false, 0, Quorvel::EOrientation::Landscape}, // 9 pixels from 1280: nothing
        {1290, 720, false, 1, Quorvel::EOrientation::Landscape},
        {1280, 720, false, 2, Quorvel::EOrientation::Landscape},
        {700, 1280, true, 2, Quorvel::EOrientation::Landscape}, // not during a batch export
        {700, 1280, false, 3, Quorvel::EOrientation::Portrait},
        {700, 1271, false, 3, Quorvel::EOrientation::Portrait}, // 9 pixels shorter: nothing
        {700, 1000, false, 4, Quorvel::EOrientation::Portrait},
        {700, 650, false, 5, Quorvel::EOrientation::Landscape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        batchShown = c.batch;
        Engine::Application::SetScreenSize(c.width, c.height);
        Engine::Application::Step();
        EXPECT_EQ(relayouts, c.relayouts);
        EXPECT_EQ(Quorvel::Config::Instance().Orientation(), c.orientation);
    }
}

TEST_F(AppInput, LowMemoryNotificationsAreCounted) {
    // The count stands at 1 before the first notification, so two of them bring it to 3.
    EXPECT_EQ(App::s_low_memory_showed_count, 1);
    app->OnLowMemory();
    app->OnLowMemory();
    EXPECT_EQ(App::s_low_memory_showed_count, 3);
    EXPECT_TRUE(log->Contains("low memory warning received!!"));
}

TEST_F(AppInput, VideoImportProgressFromThePicker) {
    // A message is a kind and a progress with a bar between them. The kind picks the text shown;
    // 0.99 and 1 close the display instead of updating it. A message without a bar still shows its
    // text, with progress 0.
    struct Case {
        std::string msg;
        bool shown;
        std::string key;
        float progress;
    } cases[] = {
        {"convert|0.5", true, "_ios_hdr_info", 0.5f},
        {"import|0.5", true, "_ios_import_video_info", 0.5f},
        {"convert|0.99", false, "", 0.0f},
        {"import|1", false, "", 0.0f},
        {"convert|half", true, "_ios_hdr_info", 0.0f}, // a progress that does not parse shows 0
        {"convert", true, "_ios_hdr_info", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        int shows = 0, closes = 0;
        std::string text;
        // No case expects -1, so a progress the hook did not set cannot pass for the 0 of a
        // message that does not parse.
        float progress = -1.0f;
        Quorvel::UI::AppHooks::Get().ShowVideoImporting = [&](const std::string& t, float p) {
            ++shows;
            text = t;
            progress = p;
        };
        Quorvel::UI::AppHooks::Get().CloseVideoImporting = [&] { ++closes; };
        app->OniOSVideoProgress(c.msg);
        // Each message must lead to exactly one of the two calls, so both counters are checked in
        // each case.
        EXPECT_EQ(shows, c.shown ? 1 : 0);
        EXPECT_EQ(closes, c.shown ? 0 : 1);
        if (c.shown) {
            EXPECT_EQ(text, Quorvel::Extension::LocString(c.key));
            EXPECT_FLOAT_EQ(progress, c.progress);
        }
    }
}

TEST_F(AppInput, IPhonePickingWatchdogWarnsOncePerRun) {
    int infos = 0;
    bool loading = true;
    // Only the watchdog's title adds to the count; other messages shown during these frames leave
    // it alone.
    Quorvel::UI::AppHooks::Get().Info = [&](const std::string& title, const std::string&, const std::string&) {
        infos += title == "_info_ios_picking_bug_title";
    };
    Quorvel::UI::AppHooks::Get().LoadingShown = [&] { return loading; };
    // With a fixed step of 1 s, the frame counts below can be read as seconds.
    Engine::Time::SetFixedStep(1.0f);
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Iphone);
    auto frames = [](int n) {
        for (int i = 0; i < n; ++i) Engine::Application::Step();
    };

    // The overlay went away: the watchdog is disarmed at once.
    app->OnFinishedPicking("/picked.mov");
    loading = false;
    frames(1);
    loading = true;
    // The overlay is back for 30 s, longer than the limit, so a watchdog that was still armed
    // would warn here.
    frames(30);
    EXPECT_EQ(infos, 0);

    // Stuck behind the overlay for more than 20 s: one warning.
    app->OnFinishedPicking("/picked.mov");
    // Twenty steps reach the limit without passing it; the two after the check go beyond it.
    frames(20);
    EXPECT_EQ(infos, 0);
    frames(2);
    EXPECT_EQ(infos, 1);
    app->OnFinishedPicking("/picked.mov");
    // This pick is stuck for 30 s as well, yet the count stays at 1: the warning comes once per
    // run, not once per pick.
    frames(30);
    EXPECT_EQ(infos, 1);

    // The platform and the time step are shared by the whole process, so both are put back for the
    // tests that follow.
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
    Engine::Time::SetFixedStep(0.0f);
}
