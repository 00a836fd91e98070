// The export settings list: which rows show on which platform and for which choices, the rebuild
// a quality change makes at once, and the warnings above and below the rows.
#include "ExportFixture.h"

#include "core/Env.h"
#include "ui/props/UIParamItem.h"
#include "model/nodes/DataProjectSetting.h"
#include "engine/log/Log.h"
#include "core/Extension.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "ui/props/UIWarningBox.h"
#include "ui/props/UIParamItemShapePath.h"
#include "engine/ui/Label.h"

namespace QvTest {
using Quorvel::EPlatform;
using Quorvel::Logic::NodeMediaVideo;
using Quorvel::UI::UIWarningBox;

// The tests change project values through the fixture's SetValue, which also fires the change
// hooks, and then read the parameter list back as row keys or warning boxes. The platform and the
// current project are global state that the cases switch as they go.
class ExportParams : public ExportTestBase {
protected:
    // The project has to exist before the export button is tapped, since the screen lists that
    // project's settings. A fatal failure here makes GoogleTest skip the test body, so the bodies
    // use List() without checking that the screen came up.
    void SetUp() override {
        ExportTestBase::SetUp();
        ASSERT_NE(OpenShort(), nullptr);
        TapExportButton();
        // TapPath itself steps just two frames after the tap; the screen gets 30 more to come up
        // before Shown() is asked.
        ui->Step(30);
        ASSERT_TRUE(Screen()->Shown());
    }
    void TearDown() override {
        // SetPlatform outlives the test object, so a case that ended on a phone would change the
        // rows of the next test. TearDown also runs after a failed ASSERT.
        Quorvel::Env::SetPlatform(EPlatform::Linux);
        ExportTestBase::TearDown();
    }
    static Quorvel::UI::UIExportParams* List() { return Screen()->Params; }
    // Rebuilds the list before reading it, so the answer fits the current values even when no hook
    // ran. A test of the hook itself has to read RowKeys() directly.
    static std::vector<std::string> Rows() {
        List()->ResetParamItems();
        return List()->RowKeys();
    }
    // A video layer whose source is `w` x `h` (no file is read).
    static std::shared_ptr<NodeMediaVideo> AddVideo(int w, int h) {
        auto asset = std::make_shared<Quorvel::Native::QVAssetVideo>();
        asset->Width = w;
        asset->Height = h;
        auto v = Node::New<NodeMediaVideo>(asset, nullptr);
        // A mark for the rebuild to replace: the optical flow test expects kNoPlayTime here
        // afterwards.
        v->lastPlayTime_ = 2.0f;
        Quorvel::OpenProject::Current().Root->AddChild(v);
        return v;
    }
    // The warning boxes shown, in list order.
    static std::vector<UIWarningBox*> Warnings() {
        std::vector<UIWarningBox*> out;
        // Children that are switched off stay below the content, so a box counts just when its
        // object is active.
        for (Engine::SceneObject* c : List()->Content()->Children())
            if (auto* box = c->GetComponent<UIWarningBox>(); box && c->ActiveSelf()) out.push_back(box);
        return out;
    }
};

TEST_F(ExportParams, RowsByPlatformAndChoice) {
    const std::vector<std::string> common = {"_export_resolution_preset", "_fps", "_export_quality_preset"};
    // Puts the case's own rows after the three shared ones. The vectors are compared whole, so the
    // order of the rows is tested as well as their presence.
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> rows = common;
        rows.insert(rows.end(), tail.begin(), tail.end());
        return rows;
    };
    struct Case {
        const char* what;
        EPlatform platform;
        // Option indexes, not values: by the case names quality 1 is medium, 2 high and 4 custom,
        // and codec 0 is H.264.
        int quality, codec;
        std::vector<std::string> rows;
    } cases[] = {
        {"desktop, high", EPlatform::Linux, 2, 0,
         with({"_export_location", "_audio_settings", "_export_template_settings"})},
        {"desktop, custom", EPlatform::Linux, 4, 0,
         with({"_export_h264_profile", "_export_location", "_audio_settings", "_export_template_settings"})},
        {"Android, custom", EPlatform::Android, 4, 0,
         with({"_export_h264_profile", "_audio_settings", "_export_template_settings"})},
        {"Windows, custom", EPlatform::Windows, 4, 0,
         with({"_export_h264_profile", "_export_location", "_audio_settings", "_export_template_settings"})},
        {"iOS, custom, H.264", EPlatform::Iphone, 4, 0,
         with({"_export_video_bitrate", "_export_h264_profile", "_export_codec", "_audio_settings",
               "_export_template_settings"})},
        {"macOS, custom, second codec", EPlatform::Mac, 4, 1,
         with({"_export_video_bitrate", "_export_codec", "_export_location", "_audio_settings",
               "_export_template_settings"})},
        {"macOS, medium", EPlatform::Mac, 1, 0,
         with({"_export_codec", "_export_location", "_audio_settings", "_export_template_settings"})},
    };
    // The cases share one project, so each sets all three inputs and inherits nothing from the
    // case before. Quality comes last because its hook rebuilds the list, which then already sees
    // the new platform and codec.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Quorvel::Env::SetPlatform(c.platform);
        SetValue("_export_codec", static_cast<float>(c.codec));
        SetValue("_export_quality_preset", static_cast<float>(c.quality));
        EXPECT_EQ(Rows(), c.rows);
    }
}

TEST_F(ExportParams, AQualityChangeRebuildsTheListAtOnceAndACustomSizeShowsItsRow) {
    // Three shared rows and the desktop tail of three, without the profile row. The custom quality
    // below adds a seventh at index 3, right after the shared ones.
    ASSERT_EQ(Rows().size(), 6u);
    SetValue("_export_quality_preset", 4); // through its change hook, as the row does
    // RowKeys() and not Rows(), which would rebuild the list itself and hide a hook that did
    // nothing.
    EXPECT_EQ(List()->RowKeys()[3], "_export_h264_profile") << "rebuilt inside the change";
    // Counted while the longer custom list is up. Going to high and back needs the same rows
    // again, so a row created instead of reused would raise the number.
    const size_t pooled = List()->Content()->Children().size();
    SetValue("_export_quality_preset", 2);
    SetValue("_export_quality_preset", 4);
    EXPECT_EQ(List()->Content()->Children().size(), pooled) << "rows come back from the pool, never twice";
    SetValue("_resolution_preset", 3);
    EXPECT_EQ(Rows().front(), "_resolution");
}

TEST_F(ExportParams, TemplateWarningsFollowTheSwitchAndTheSize) {
    // With the switch on, 540 x 960 expects both boxes and 720 x 1280 just the first; with it off,
    // even the small size expects none.
    struct {
        float w, h;
        bool append;
        std::vector<std::string> warnings;
    } cases[] = {
        {540, 960, true, {"_template_warning2", "_template_warning"}},
        {720, 1280, true, {"_template_warning2"}},
        {540, 960, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SetCustomSize(c.w, c.h);
        // The slash leads to a parameter inside the settings group. Nothing in this loop calls
        // Rows(), so the boxes read next have to follow from the change hooks alone.
        SetValue("_export_template_settings/_export_append_template", c.append ? 1.0f : 0.0f);
        std::vector<std::string> shown;
        for (UIWarningBox* box : Warnings()) shown.push_back(box->Info->Text());
        std::vector<std::string> wanted;
        for (const auto& key : c.warnings) wanted.push_back(Quorvel::Extension::LocString(key));
        EXPECT_EQ(shown, wanted);
        // The case without warnings has no front box to compare. A higher sibling index means
        // further down the list.
        if (!c.warnings.empty())
            EXPECT_GT(Engine::UI::RectOf(Warnings().front()->Owner())->SiblingIndex(),
                      Engine::UI::RectOf(List()->Rows().back()->Owner())->SiblingIndex())
                << "below the rows";
    }
}

TEST_F(ExportParams, OneOpticalFlowWarningAndEveryVideoSeeksNext) {
    // Two layers, so that one warning per layer would show up as a count of two.
    auto a = AddVideo(640, 360), b = AddVideo(640, 360);
    a->TimeInterp = b->TimeInterp = NodeMediaVideo::ETimeInterpolation::OpticalFlow;
    // Called for the rebuild, not for the keys: setting TimeInterp directly fires no hook, and the
    // rebuild brings up the warning and resets the play times.
    Rows();
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0]->Info->Text(), Quorvel::Extension::LocString("_optical_warning"));
    EXPECT_LT(Engine::UI::RectOf(Warnings()[0]->Owner())->SiblingIndex(),
              Engine::UI::RectOf(List()->Rows().front()->Owner())->SiblingIndex())
        << "above the rows";
    // Both layers started at 2.0, so the reset must reach the second video too, although there is
    // a single warning.
    EXPECT_EQ(a->lastPlayTime_, NodeMediaVideo::kNoPlayTime);
    EXPECT_EQ(b->lastPlayTime_, NodeMediaVideo::kNoPlayTime);
}

TEST_F(ExportParams, TheMemoryWarningOnPhonesForLargeExports) {
    struct {
        const char* what;
        EPlatform platform;
        // Preset 0 is 720P and 1 is 1080P. The layer limit counts both kinds together: 1 + 10 = 11
        // layers give no warning, 1 + 11 = 12 do, while two 4K sources are enough by themselves.
        int preset, sources4k, others; // video layers of 4K and of HD sources
        bool warned;
    } cases[] = {
        {"phone, 1080P, two 4K sources", EPlatform::Android, 1, 2, 0, true},
        {"phone, 1080P, one 4K source and 11 media layers", EPlatform::Android, 1, 1, 10, false},
        {"phone, 1080P, one 4K source and 12 media layers", EPlatform::Iphone, 1, 1, 11, true},
        {"phone, 720P, two 4K sources", EPlatform::Android, 0, 2, 20, false},
        {"desktop, 1080P, two 4K sources", EPlatform::Linux, 1, 2, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Layers left from the case before would add to the counts: the second case would hold
        // three 4K sources instead of one and warn.
        Quorvel::OpenProject::Current().Root->ChildList->clear();
        for (int i = 0; i < c.sources4k; ++i) AddVideo(3840, 2160);
        for (int i = 0; i < c.others; ++i) AddVideo(1920, 1080);
        Quorvel::Env::SetPlatform(c.platform);
        // The value alone: the list reads the export size when it is built (the layers here have
        // no decoder to resize).
        std::dynamic_pointer_cast<Quorvel::Data::ConstParam>(
            Settings()->Get<Quorvel::Data::BaseParam>("_export_resolution_preset"))
            ->Value = static_cast<float>(c.preset);
        Rows();
        EXPECT_EQ(List()->CrashWarning() != nullptr, c.warned);
    }
    Quorvel::OpenProject::Current().Root->ChildList->clear();
}

// The template switch's row names its state in words, and building the list with it logs no
// error (the switch is a project constant, not an animated switch).
// Every option of the project's choices reads in words on its row, never as its key.
TEST_F(ExportParams, EveryChoiceOfTheSettingsReadsInWords) {
    auto settings = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
    ASSERT_NE(settings, nullptr);
    const char* choices[] = {"_resolution_preset",
                             "_preview_resolution",
                             "_preview_render_mode",
                             "_audio_settings/_audio_sample_rate",
                             "_audio_settings/_audio_bit_rate",
                             "_export_codec",
                             "_export_quality_preset",
                             "_export_resolution_preset",
                             "_export_compression_preset",
                             "_export_h264_profile"};
    for (const char* key : choices) {
        auto choice = std::dynamic_pointer_cast<Quorvel::Data::PEnumConst>(settings->GetParam(key));
        ASSERT_NE(choice, nullptr) << key;
        // Enums holds the option keys, which LocString turns into the shown words. A leading
        // underscore in the result is taken as a key that found no words.
        for (const std::string& option : choice->Enums) {
            const std::string shown = Quorvel::Extension::LocString(option);
            EXPECT_FALSE(shown.empty()) << key << " " << option;
            EXPECT_NE(shown.front(), '_') << key << ": " << shown;
        }
    }
}

TEST_F(ExportParams, TheTemplateRowSaysOnOrOffAndBuildsWithoutAnError) {
    std::vector<std::string> errors;
    // Registered before the first rebuild so that errors from building the rows are caught. The
    // lambda holds a reference to `errors`, so it must be removed before that vector goes away.
    const int listener = Engine::Log::AddListener([&](Engine::LogType type, std::string_view m, std::string_view) {
        if (type == Engine::LogType::Error) errors.emplace_back(m);
    });
    // Looks the row up anew after each rebuild instead of keeping a pointer to it. A missing row
    // or label gives an empty string, which fails the comparison.
    auto title = [] {
        List()->ResetParamItems();
        for (Quorvel::UI::UIParamItem* row : List()->Rows())
            if (row->Param && row->Param->Name == "_export_template_settings" && row->Label) return row->Label->Text();
        return std::string();
    };
    const std::string name = Quorvel::Extension::LocString("_export_template_settings");
    EXPECT_EQ(title(), name + " (" + Quorvel::Extension::LocString("_off") + ")");
    Quorvel::OpenProject::Current()
        .Root->GetProp<Quorvel::Data::DataProjectSetting>()
        ->GetParam("_export_template_settings/_export_append_template")
        ->Set(1.0f, false);
    EXPECT_EQ(title(), name + " (" + Quorvel::Extension::LocString("_on") + ")");
    // The checks above are EXPECTs, which do not leave the function, so a wrong title still
    // reaches this removal.
    Engine::Log::RemoveListener(listener);
    // The streamed message is evaluated just on failure, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The export location's button reads at the size of its row's words, not as fine print.
TEST_F(ExportParams, TheLocationsChangeButtonReadsAsLargeAsItsRow) {
    List()->ResetParamItems();
    // Stays null when the list has no location row, as on Android and iOS; the test relies on the
    // desktop platform.
    Quorvel::UI::UIParamItemPath* location = nullptr;
    for (Quorvel::UI::UIParamItem* row : List()->Rows())
        if (auto* path = dynamic_cast<Quorvel::UI::UIParamItemPath*>(row)) location = path;
    ASSERT_NE(location, nullptr);
    ASSERT_NE(location->ChangeText, nullptr);
    ASSERT_NE(location->Label, nullptr);
    EXPECT_EQ(location->ChangeText->Text(), Quorvel::Extension::LocString("_change"));
    // Compared with the row's own label rather than a fixed number, so a change of the common text
    // size does not break the test.
    EXPECT_EQ(location->ChangeText->fontSize, location->Label->fontSize);
}

} // namespace QvTest
