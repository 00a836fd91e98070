/*
 * Checks how Context answers questions about the screen state, what its Clone and Reset carry over
 * or clear, and which flags and folders Env reports. Most Context tests fill a local object with
 * placeholder pointers and compare fields afterwards. The backing-home tests and the Env tests
 * instead change state shared by the whole process: the current project's output group, the
 * platform and the data path. They depend on its starting values, so a test that sets the output
 * group or the platform puts it back before it ends.
 */
#include "TempDir.h"
#include "core/Context.h"
#include "core/Env.h"
#include "engine/platform/Platform.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Quorvel;

namespace {

// Distinct identities for the model objects the context refers to; never dereferenced.
template <typename T>
std::shared_ptr<T> token() {
    // Each call allocates its own int, so two tokens alive at once have different addresses.
    auto owner = std::make_shared<int>(0);
    // The aliasing constructor shares ownership of the int while pointing at it as a T. Releasing
    // the last token frees the int and never runs a T destructor, so no real model object is
    // needed.
    return std::shared_ptr<T>(owner, reinterpret_cast<T*>(owner.get()));
}

} // namespace

TEST(Context, PredicatesPerScreenState) {
    struct Case {
        EUIState s;
        bool project, paramEditor, shortcut, home, mini, tp;
        const char* name;
    };
    // Expression is the odd row: it is a project screen and a parameter editor, yet takes no
    // shortcuts. Export answers false to every question.
    const Case cases[] = {
        {EUIState::Prop, true, false, true, false, false, false, "Prop"},
        {EUIState::Curve, true, true, true, false, false, false, "Curve"},
        {EUIState::Band, true, true, true, false, false, false, "Band"},
        {EUIState::Wiggle, true, true, true, false, false, false, "Wiggle"},
        {EUIState::Export, false, false, false, false, false, false, "Export"},
        {EUIState::Home, false, false, false, true, false, false, "Home"},
        {EUIState::MINI, false, false, false, false, true, false, "MINI"},
        {EUIState::TP, false, false, false, false, false, true, "TP"},
        {EUIState::Expression, true, true, false, false, false, false, "Expression"},
    };
    Context c;
    // A new context starts on Prop; this has to be checked before the loop sets other states.
    EXPECT_EQ(c.UIState(), EUIState::Prop);
    for (const Case& k : cases) {
        // One context goes through all the states, so an answer left over from the previous state
        // would show.
        c.SetUIState(k.s);
        EXPECT_EQ(c.IsProject(), k.project) << k.name;
        EXPECT_EQ(c.IsParamEditor(), k.paramEditor) << k.name;
        EXPECT_EQ(c.DoShortcut(), k.shortcut) << k.name;
        EXPECT_EQ(c.IsHome(), k.home) << k.name;
        EXPECT_EQ(c.IsMINI(), k.mini) << k.name;
        EXPECT_EQ(c.IsTP(), k.tp) << k.name;
        EXPECT_STREQ(ToString(k.s), k.name);
    }
}

TEST(Context, CloneSharesSelectionButNotLaterChanges) {
    Context live;
    auto node = token<Logic::Node>();
    auto clipped = token<Logic::Node>();
    live.Node = node;
    live.AddForGroup = token<Logic::Node>();
    live.Prop = token<Data::NData>();
    live.Param = token<Data::AnimParam>();
    live.ClippedNode = clipped;
    live.ClippedPath = token<Data::PPath>();
    // This field, MINIFPS and ExpressionError get values other than their defaults, so that a
    // clone copying them by mistake would be noticed.
    live.ClippedCurveCur = token<Data::PKeyFrame>();
    live.TimeEditorOpened = true;
    live.ForceHighResolution = true;
    live.MINIFPS = 24.0f;
    live.ExpressionError = "err";
    live.SetUIState(EUIState::Curve);

    auto copy = live.Clone();
    EXPECT_EQ(copy->Node, node);
    EXPECT_EQ(copy->AddForGroup, live.AddForGroup);
    EXPECT_EQ(copy->Prop, live.Prop);
    EXPECT_EQ(copy->Param, live.Param);
    EXPECT_EQ(copy->ClippedNode, clipped);
    EXPECT_EQ(copy->ClippedPath, live.ClippedPath);
    EXPECT_EQ(copy->UIState(), EUIState::Curve);
    EXPECT_TRUE(copy->TimeEditorOpened);
    EXPECT_TRUE(copy->ForceHighResolution);
    // Not copied: keep the constructor's values.
    EXPECT_EQ(copy->MINIFPS, 0.0f);
    EXPECT_EQ(copy->ClippedCurveCur, nullptr);
    EXPECT_EQ(copy->ExpressionError, "");

    // Replaces the pointer in the original only. The clone holds its own shared pointer and still
    // refers to the first clipped node.
    live.ClippedNode = token<Logic::Node>();
    live.SetUIState(EUIState::Home);
    EXPECT_EQ(copy->ClippedNode, clipped);
    EXPECT_EQ(copy->UIState(), EUIState::Curve);
}

TEST(Context, ResetClearsClipboardsAndKeepsSelection) {
    Context c;
    auto node = token<Logic::Node>();
    c.Node = node;
    c.Prop = token<Data::NData>();
    c.ClippedProp = token<Data::NData>();
    c.ClippedNode = token<Logic::Node>();
    c.ClippedCurveNext = token<Data::PKeyFrame>();
    c.SelectedTimeEditorNode = token<Logic::Node>();
    c.TimeEditorOpened = c.ForceHighResolution = true;
    c.ExpressionLog = "log";
    // Wiggle differs from the starting state Prop, so the last check can tell a state that was
    // kept from one set back to the default.
    c.SetUIState(EUIState::Wiggle);
    c.Reset();
    EXPECT_EQ(c.Node, node);
    EXPECT_NE(c.Prop, nullptr);
    EXPECT_EQ(c.ClippedProp, nullptr);
    EXPECT_EQ(c.ClippedNode, nullptr);
    EXPECT_EQ(c.ClippedCurveNext, nullptr);
    // The time editor's node is cleared with the clipboards, although Node and Prop survive.
    EXPECT_EQ(c.SelectedTimeEditorNode, nullptr);
    EXPECT_FALSE(c.TimeEditorOpened);
    EXPECT_FALSE(c.ForceHighResolution);
    EXPECT_EQ(c.ExpressionLog, "log");
    EXPECT_EQ(c.UIState(), EUIState::Wiggle);
}

TEST(Context, BackingHomeBeforeTheOutputGroupExists) {
    // The result depends on the global project, so the test first makes sure that no output group
    // is left there.
    ASSERT_EQ(OpenProject::Current().Output, nullptr);
    EXPECT_TRUE(Context().IsBackingHome());
}

TEST(Context, BackingHomeOnceTheOutputGroupIsDestroyed) {
    ASSERT_EQ(OpenProject::Current().Output, nullptr);
    // A real node is needed here, not a token, because Destroy is called on it.
    OpenProject::Current().Output = Logic::Node::New<Logic::NodeGroup>(Logic::ENode::Normal);
    EXPECT_FALSE(Context().IsBackingHome()) << "the editor shows its project";
    // Output still points to the group after this. IsBackingHome must therefore notice a destroyed
    // group as well as a null one.
    OpenProject::Current().Output->Destroy();
    EXPECT_TRUE(Context().IsBackingHome()) << "going home destroyed the output group";
    // Leaves the project without an output group, which both of these tests require at their
    // start.
    OpenProject::Current().Output.reset();
}

TEST(Env, PlatformFlags) {
    struct Case {
        EPlatform p;
        bool pc, mobile, mac, windows, android, iphone;
    };
    const Case cases[] = {
        {EPlatform::Linux, true, false, false, false, false, false},
        {EPlatform::Windows, true, false, false, true, false, false},
        {EPlatform::Mac, true, false, true, false, false, false},
        {EPlatform::Android, false, true, false, false, true, false},
        {EPlatform::Iphone, false, true, false, false, false, true},
    };
    // Has to come before the loop, which overrides the platform.
    EXPECT_EQ(Env::Platform(), EPlatform::Linux) << "this build runs on Linux";
    for (const Case& c : cases) {
        Env::SetPlatform(c.p);
        EXPECT_EQ(Env::IsPC(), c.pc);
        EXPECT_EQ(Env::IsMobile(), c.mobile);
        EXPECT_EQ(Env::IsMac(), c.mac);
        EXPECT_EQ(Env::IsWindows(), c.windows);
        // There is no column for this flag because it follows Windows alone; Linux and Mac are PCs
        // too but answer false.
        EXPECT_EQ(Env::UseCSharpFile(), c.windows);
        EXPECT_EQ(Env::IsAndroid(), c.android);
        EXPECT_EQ(Env::IsIphone(), c.iphone);
        EXPECT_FALSE(Env::IsiPad());
        EXPECT_EQ(Env::Store(), EStore::Coolapk);
    }
    // The platform is global, so the value asserted at the start is put back for later tests.
    Env::SetPlatform(EPlatform::Linux);
}

TEST(Env, FoldersUnderPersistentDataAndNotCreated) {
    namespace fs = std::filesystem;
    TempDir fresh;
    Engine::Platform::SetPersistentDataPath(fresh.Str());
    // Read back from the platform, so that the expected paths start from the same form of the
    // folder that Env sees.
    const fs::path data = Engine::Platform::PersistentDataPath();
    struct Case {
        std::string path;
        const char* name;
    };
    // The paths are computed as this array is built, so the data path has to be set before it.
    const Case cases[] = {{Env::ProjectBaseDir(), "Projects"},
                          {Env::CustomFontDir(), "CustomFonts"},
                          {Env::LutDir(), "Luts"},
                          {Env::FontDir(), "Fonts"},
                          {Env::DataPresetDir(), "DataPreset"},
                          {Env::CacheDir(), "Cache"},
                          {Env::TutorialCacheDir(), "TutorialCache"},
                          {Env::AppAssetsDir(), "AppAssets"}};
    for (const Case& c : cases) {
        EXPECT_EQ(fs::path(c.path), data / c.name);
        // Asking for a path must not create the folder. The temporary directory is new, so a
        // folder found here would come from the calls above.
        EXPECT_FALSE(fs::exists(c.path)) << c.name;
    }
    EXPECT_STREQ(Env::LogFileName, "applog.txt");
    Engine::Platform::SetPersistentDataPath("");
}
