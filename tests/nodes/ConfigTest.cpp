/*
 * Checks how render size, frame rate and encoder options follow from a project's settings. The
 * ConfigRules tests call the static functions of Config with plain values and need no project. The
 * ConfigLive tests go through the shared ProjectConfig instance, which reads the settings held by
 * the fixture's root: a test changes a parameter, then asks the instance for the result. Hooks and
 * playback services are global and outlive a test, so the tests that replace them put them back at
 * the end.
 */
#include "TreeFixture.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Env.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/params/ConstParams.h"
#include "model/params/PList.h"
#include "model/playback/PlaybackServices.h"
#include "support/LivePreview.h"

#include <gtest/gtest.h>

#include <functional>

using namespace QvTest;
using Quorvel::Config;
using Quorvel::EUIState;
using Quorvel::ProjectConfig;
using Quorvel::Data::DataProjectSetting;
using Quorvel::Data::EDataChange;

TEST(ConfigRules, ResolutionTable) {
    using Kind = Config::Host::MiniMedia::Kind;
    struct Case {
        const char* what;
        Config::ResRequest rq;
        int w, h;
    };
    // Each request starts from the defaults plus a 4096 limit, and the case's own function then
    // changes just the fields it is about.
    auto rq = [](auto f) {
        Config::ResRequest r;
        r.maxRes = 4096;
        f(r);
        return r;
    };
    const Case cases[] = {
        {"custom 1366x768 at 25%", rq([](auto& r) {
             // 25% of 1366 is 341.5 and comes out as 342; 768 gives exactly 192.
             r.customWidth = 1366;
             r.customHeight = 768;
             r.previewResolution = 2;
         }),
         342, 192},
        {"square 1080P export at full size", rq([](auto& r) {
             // With highres set the size comes from exportPreset, so the square has sides of 1080.
             // The editor case below starts from 720 instead: 25% of it is 180.
             r.resolutionPreset = 2;
             r.exportPreset = 1;
             r.highres = true;
             r.uiState = 4;
         }),
         1080, 1080},
        {"square in the editor at 25%", rq([](auto& r) {
             r.resolutionPreset = 2;
             r.previewResolution = 2;
         }),
         180, 180},
        {"custom beyond the device limit", rq([](auto& r) {
             // The sides are limited one by one: 5000 drops to 4096 while 3000 stays, so the
             // aspect ratio is not kept.
             r.customWidth = 5000;
             r.customHeight = 3000;
             r.highres = true;
         }),
         4096, 3000},
        {"16:9 preview 50%", rq([](auto& r) {
             r.resolutionPreset = 0;
             r.previewResolution = 1;
         }),
         640, 360},
        {"9:16 at 10%", rq([](auto& r) {
             r.resolutionPreset = 1;
             r.previewResolution = 3;
         }),
         72, 128},
        {"MINI video rotated 90", rq([](auto& r) {
             // The longer side is brought down to 1920, which halves 3840 x 2160 to 1920 x 1080,
             // and the 90 degree rotation swaps the sides.
             r.uiState = 6;
             r.mini = {Kind::Video, 3840, 2160, 90};
         }),
         1080, 1920},
        {"MINI video scaled, odd sides raised", rq([](auto& r) {
             // The scale is 1920 / 3000 = 0.64, and 1003 x 0.64 = 641.92; the height comes out as
             // the even 642.
             r.uiState = 6;
             r.mini = {Kind::Video, 3000, 1003, 0};
         }),
         1920, 642},
        {"MINI image as it is", rq([](auto& r) {
             // The odd width 333 survives: an image gets neither the scaling nor the raising to
             // even sides that a video gets.
             r.uiState = 6;
             r.mini = {Kind::Image, 333, 222, 0};
         }),
         333, 222},
        {"MINI other layer at full size", rq([](auto& r) {
             // A 25% preview would be 320 x 180. The full 1280 x 720 shows that previewResolution
             // does not count here.
             r.uiState = 6;
             r.resolutionPreset = 0;
             r.previewResolution = 2;
         }),
         1280, 720},
        {"template player scale", rq([](auto& r) {
             // tpDownSample takes the place of the preview scale: 1280 x 0.5 = 640. Applying the
             // 25% as well would give 160.
             r.uiState = 7;
             r.resolutionPreset = 0;
             r.tpDownSample = 0.5f;
             r.previewResolution = 2;
         }),
         640, 360},
        {"retrying batch export at half size", rq([](auto& r) {
             r.resolutionPreset = 0;
             r.highres = true;
             r.batchExporting = true;
             r.batchRetrying = true;
         }),
         640, 360},
    };
    for (const auto& c : cases) {
        // No case expects -1, so an output that ComputeRes leaves unwritten fails the comparison.
        int w = -1, h = -1;
        Config::ComputeRes(c.rq, w, h);
        EXPECT_EQ(w, c.w) << c.what;
        EXPECT_EQ(h, c.h) << c.what;
    }
}

TEST(ConfigRules, EncoderTables) {
    struct Case {
        const char* quality;
        int crf;
        float mbps;
    };
    const Case cases[] = {
        {"_low", 40, 1}, {"_medium", 28, 5}, {"_high", 16, 14}, {"_veryhigh", 12, 24}, {"_custom", 13, 7.5f}};
    for (const auto& c : cases) {
        // Only "_custom" hands back the bitrate passed in, 7.5; the four presets have their own
        // and ignore the argument.
        EXPECT_EQ(Config::CRFForQuality(c.quality), c.crf) << c.quality;
        EXPECT_EQ(Config::BitrateForQuality(c.quality, 7.5f), c.mbps) << c.quality;
    }
    // Indices 6 and 7 share the top rate, and -1 falls to that same rate, not to the lowest one.
    const int rates[] = {32000, 64000, 128000, 192000, 256000, 320000, 448000, 448000};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Config::AudioBitRateForIndex(i), rates[i]);
    EXPECT_EQ(Config::AudioBitRateForIndex(-1), 448000);
    // Codec 1 gives "main" even with profile index 0, which means "baseline" for codec 0. The
    // index counts only when the second argument, custom quality, is true; otherwise codec 0 gives
    // "high".
    EXPECT_EQ(Config::ProfileName(1, true, 0), "main");
    EXPECT_EQ(Config::ProfileName(0, false, 0), "high");
    EXPECT_EQ(Config::ProfileName(0, true, 0), "baseline");
    EXPECT_EQ(Config::ProfileName(0, true, 1), "main");
    EXPECT_EQ(Config::ShareProjectAvailable(), Quorvel::StringTable::Language() == Quorvel::ELanguage::Chinese);
    EXPECT_EQ(Config::RelectionEnvMaterials().back(), "E5");
    EXPECT_EQ(Config::MatCapMaterials().size(), 26u);
    EXPECT_EQ(Config::MatCapMaterials()[25], "M25|Icon:Texture/M25");
}

class ConfigLive : public TreeTest {
protected:
    ProjectConfig& config = ProjectConfig::Instance();
    // Dereferences without a check, so the root must carry a DataProjectSetting.
    DataProjectSetting& Settings() { return *root->GetProp<DataProjectSetting>(); }
    void SetConst(const std::string& key, float v) {
        auto p = std::dynamic_pointer_cast<Quorvel::Data::ConstParam>(Settings().GetParam(key));
        // A failed ASSERT leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(p) << key;
        p->Set(v, false);
    }
};

TEST_F(ConfigLive, NewProjectDefaults) {
    EXPECT_EQ(config.FPS(), 30.0f);
    int w = 0, h = 0;
    config.GetRes(w, h, true);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    config.GetRes(w, h, false); // preview at 50%
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    EXPECT_EQ(config.CRF(), 16);
    EXPECT_EQ(config.VideoBitrate(), 14.0f);
    EXPECT_EQ(config.AudioBitRate(), 256000);
    EXPECT_FALSE(config.AppednTemplate());
    EXPECT_EQ(config.CompressionPreset(), "veryfast");
    EXPECT_EQ(config.Profile(), "high");
    EXPECT_EQ(config.PreviewRenderMode(), 0);
    EXPECT_EQ(config.TotalSamples(), 441000); // an empty root lasts its own 10 s
}

TEST_F(ConfigLive, EncoderFollowsItsOwnParametersOnlyWhenCustom) {
    // Stored while the quality preset is still the default one, so the next two checks show that
    // both values are ignored until "_custom" is chosen.
    SetConst("_export_compression_preset", 4); // "_slow"
    SetConst("_export_h264_profile", 0);
    EXPECT_EQ(config.CompressionPreset(), "veryfast");
    EXPECT_EQ(config.Profile(), "high");
    SetConst("_export_quality_preset", 4); // "_custom"
    SetConst("_export_video_bitrate", 3.5f);
    EXPECT_EQ(config.CompressionPreset(), "slow");
    EXPECT_EQ(config.Profile(), "baseline");
    EXPECT_EQ(config.CRF(), 13);
    EXPECT_EQ(config.VideoBitrate(), 3.5f);
    // The stored codec stays 1 throughout. Android reports 0 for it, and Linux reports the stored
    // value, so the platform is looked at on each call and not when the setting is written.
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Android);
    SetConst("_export_codec", 1);
    EXPECT_EQ(config.Codec(), 0);
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
    EXPECT_EQ(config.Codec(), 1);
    EXPECT_EQ(config.Profile(), "main");
    // In the MINI state the custom 3.5 is passed over; 14 is the rate of "_high".
    Quorvel::OpenProject::Current().Context->SetUIState(EUIState::MINI);
    EXPECT_EQ(config.VideoBitrate(), 14.0f);
}

TEST_F(ConfigLive, SettingsClampAndFpsIsCachedInTheEditor) {
    SetConst("_fps", 120.0f);
    EXPECT_EQ(std::dynamic_pointer_cast<Quorvel::Data::ConstParam>(Settings().GetParam("_fps"))->Value, 60.0f);
    // This read also fills the cache that the next steps depend on.
    EXPECT_EQ(config.FPS(), 60.0f);
    // Cached in an editor screen until a project-setting change clears it.
    auto fps = std::dynamic_pointer_cast<Quorvel::Data::ConstParam>(Settings().GetParam("_fps"));
    // Writing Value directly goes around Set, so no change is reported and the cached 60 stays in
    // use.
    fps->Value = 24.0f;
    EXPECT_EQ(config.FPS(), 60.0f);
    Quorvel::OpenProject::Current().Context->SetUIState(EUIState::Home);
    EXPECT_EQ(config.FPS(), 24.0f);
    Quorvel::OpenProject::Current().Context->SetUIState(EUIState::Prop);
    // Back in an editor screen, the change must be reported by hand because of the direct write
    // above. -1 marks the cache as empty, and the next FPS() reads 24 from the parameter.
    config.OnProjectSettingChanged("_fps", static_cast<int>(EDataChange::Set));
    EXPECT_EQ(config.FPSCahced, -1.0f);
    EXPECT_EQ(config.FPS(), 24.0f);
}

TEST_F(ConfigLive, SettingChangesClearTheCacheAndKeyframeChangesDoNothing) {
    int ramps = 0, resized = 0;
    auto& hooks = Config::Hooks();
    // A copy, while hooks refers to the live object; the lambda set below captures a local and
    // must not stay installed after the test.
    auto saved = hooks;
    hooks.RebuildSpeedRamps = [&] { ++ramps; };
    // A render-size change ends in the canvas tool's refresh.
    Quorvel::Logic::PlaybackServices::Get().RefreshTool = [&](float) { ++resized; };
    QvTest::LivePreview preview;
    auto layer = Layer(root);
    // Whether the change emptied the preview's cache; the cache is filled again for the next.
    auto cleared = [&](const std::function<void()>& change) {
        preview.CacheFrames(layer, 2);
        change();
        return preview.Cached() == 0;
    };
    auto changed = [&](const std::string& key, EDataChange change) {
        return cleared([&] { config.OnProjectSettingChanged(key, static_cast<int>(change)); });
    };
    EXPECT_FALSE(changed("_fps", EDataChange::KeyFrame));
    EXPECT_TRUE(changed("_fps", EDataChange::Set));
    EXPECT_TRUE(changed("_fps", EDataChange::Set));
    // One rebuild for each of the two Set changes and none for the keyframe change. The frame rate
    // does not alter the render size, hence no refresh.
    EXPECT_EQ(ramps, 2);
    EXPECT_EQ(resized, 0);
    EXPECT_TRUE(changed("_preview_resolution", EDataChange::Set));
    EXPECT_EQ(resized, 1);
    // The settings of a new project report their changes, nested ones by their own key.
    EXPECT_TRUE(cleared([&] { SetConst("_export_crf", 20.0f); }));
    auto audio = Settings().Get<Quorvel::Data::PList>("_audio_settings");
    EXPECT_TRUE(cleared([&] { audio->Get<Quorvel::Data::ConstParam>("_audio_bit_rate")->Set(1.0f, false); }));
    // The resolution is a pair of constants; changing its first one counts as a render-size change
    // and brings the second refresh.
    std::dynamic_pointer_cast<Quorvel::Data::PResConst>(Settings().GetParam("_resolution"))
        ->Get<Quorvel::Data::ConstParam>(0)
        ->Set(640.0f, false);
    EXPECT_EQ(resized, 2);
    hooks = saved;
    Quorvel::Logic::PlaybackServices::Reset();
}

TEST_F(ConfigLive, ARenderSizeChangeWithoutAPreviewRefreshesNothing) {
    // A command-line export has no preview: its project's size changes neither redraw nor
    // refresh a tool.
    int refreshed = 0;
    Quorvel::Logic::PlaybackServices::Get().RefreshTool = [&](float) { ++refreshed; };
    // The case rests on this: with a preview present, the same change does refresh the tool, as
    // the test above shows.
    ASSERT_EQ(Quorvel::OpenProject::Current().FetchMgr, nullptr);
    config.OnProjectSettingChanged("_preview_resolution", static_cast<int>(EDataChange::Set));
    EXPECT_EQ(refreshed, 0);
    Quorvel::Logic::PlaybackServices::Reset();
}

TEST_F(ConfigLive, WithoutAProjectOrWithATemplateRoot) {
    // With no Root the rate falls back to 30, and a TempRoot, once set, supplies its own 25.
    Quorvel::OpenProject::Current().Root.reset();
    EXPECT_EQ(config.FPS(), 30.0f);
    auto temp = NodeGroup::CreateProjectRoot();
    auto fps = std::dynamic_pointer_cast<Quorvel::Data::ConstParam>(
        temp->GetProp<DataProjectSetting>()->GetParam("_fps"));
    fps->Set(25.0f, false);
    Quorvel::OpenProject::Current().TempRoot = temp;
    EXPECT_EQ(config.FPS(), 25.0f);
    Quorvel::OpenProject::Current().TempRoot.reset();
    // A new project would give 16, the value of "_high".
    EXPECT_EQ(config.CRF(), 13); // no quality option without a project
}

TEST_F(ConfigLive, DeviceTextureLimitIsBounded) {
    auto& hooks = Config::Hooks();
    auto saved = hooks.MaxTextureSize;
    // The reported limit is held between 2048 and 4096: 1024 is raised and 8192 is cut.
    hooks.MaxTextureSize = [] { return 1024; };
    EXPECT_EQ(Config::GetMaxRes(), 2048);
    hooks.MaxTextureSize = [] { return 8192; };
    EXPECT_EQ(Config::GetMaxRes(), 4096);
    hooks.MaxTextureSize = saved;
}
