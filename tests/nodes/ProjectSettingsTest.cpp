/*
 * Checks the settings that a new project root carries: identity fields, parameter order, limits on
 * values, and the 3D settings next to them. The tests reach both props through the root the base
 * fixture builds, then set parameters and read them back, because a stored value may differ from
 * the one that was set. The order of the parameters is part of what is checked.
 */
#include "TreeFixture.h"

#include "core/Env.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/params/ConstParams.h"
#include "model/params/PList.h"

#include <gtest/gtest.h>

using namespace QvTest;
using namespace Quorvel::Data;

class ProjectSettings : public TreeTest {
protected:
    // Dereferences at once, so it relies on the root having this prop from the start.
    DataProjectSetting& S() { return *root->GetProp<DataProjectSetting>(); }
    // Gives null if the parameter under this key is not a ConstParam; callers use it directly, so
    // the key must name one.
    std::shared_ptr<ConstParam> C(const std::string& key) {
        return std::dynamic_pointer_cast<ConstParam>(S().GetParam(key));
    }
};

TEST_F(ProjectSettings, NewProjectIdentityAndParameterOrder) {
    auto& s = S();
    EXPECT_EQ(s.DataVersion, Quorvel::Env::DataVersion);
    EXPECT_EQ(s.AppVersion, Quorvel::Env::AppVersion);
    EXPECT_EQ(s.ProjectGUID, "");
    EXPECT_EQ(s.Platform, "LinuxPlayer");
    // 10 for the date, 1 for the T, 8 for the time, 8 for the point and seven digits, and 6 for
    // the offset make 33.
    EXPECT_EQ(s.CreationTime.size(), 33u); // "yyyy-MM-ddTHH:mm:ss.fffffff+hh:mm"
    std::vector<std::string> keys;
    for (const auto& [k, v] : s.Params) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"_resolution_preset", "_resolution", "_fps", "_preview_resolution",
                                              "_preview_render_mode", "_audio_settings", "_export_codec",
                                              "_export_quality_preset", "_export_resolution_preset",
                                              "_export_compression_preset", "_export_h264_profile", "_export_crf",
                                              "_export_video_bitrate", "_export_template_settings"}));
    auto audio = s.Get<PList>("_audio_settings");
    ASSERT_EQ(audio->List.size(), 2u);
    EXPECT_EQ(audio->List[0]->Name, "_audio_sample_rate");
    EXPECT_EQ(audio->List[0]->Value, 2.0f);
    EXPECT_EQ(s.Get<PList>("_export_template_settings")->EnableParamName, "_export_append_template");
    EXPECT_NE(s.ProjectPath().find(Quorvel::Env::ProjectBaseDir()), std::string::npos);
}

// Setting a value outside the limits is not refused; the nearest allowed value is stored instead.
// A frame rate of 120 becomes 60 and a bitrate of 0 becomes 0.19.
TEST_F(ProjectSettings, ValuesAreKeptInRange) {
    auto res = std::dynamic_pointer_cast<PResConst>(S().GetParam("_resolution"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->Width(), 1280.0f);
    EXPECT_EQ(res->Height(), 720.0f);
    // Index 0 is the width and index 1 the height. 1367 is odd and goes up to 1368, while a height
    // of 10 is raised to the minimum of 64.
    res->Get<ConstParam>(0)->Set(1367.0f, false);
    EXPECT_EQ(res->Width(), 1368.0f); // kept to multiples of 2
    res->Get<ConstParam>(1)->Set(10.0f, false);
    EXPECT_EQ(res->Height(), 64.0f);
    C("_fps")->Set(120.0f, false);
    EXPECT_EQ(C("_fps")->Value, 60.0f);
    C("_export_video_bitrate")->Set(0.0f, false);
    EXPECT_EQ(C("_export_video_bitrate")->Value, 0.19f);
}

TEST_F(ProjectSettings, CustomResolutionRowShowsOnlyForCustom) {
    auto res = S().GetParam("_resolution");
    EXPECT_FALSE(res->IsVisibleInUI());
    // Visibility is worked out from the preset's current value, so the row already held in res
    // changes its answer without being fetched again.
    C("_resolution_preset")->Set(3.0f, false);
    EXPECT_TRUE(res->IsVisibleInUI());
}

TEST_F(ProjectSettings, ThreeDSettingsShareTheSolveAndStay) {
    auto d3 = root->GetProp<Data3DSettings>();
    ASSERT_TRUE(d3);
    EXPECT_FALSE(d3->AllowDelete());
    std::vector<std::string> keys;
    for (const auto& [k, v] : d3->Params) keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"_global_camera", "_skybox2", "_lensflare", "_motion_blur", "_lighting"}));
    EXPECT_EQ(d3->Get<PList>("_skybox2")->EnableParamName, "_enable");
    // A slash in the key reaches into a nested list.
    EXPECT_TRUE(d3->GetParam("_global_camera/_link_with"));
    d3->SfmData = std::make_shared<Engine::Serial::Object>();
    auto copy = std::dynamic_pointer_cast<Data3DSettings>(d3->Clone());
    ASSERT_TRUE(copy);
    // Cloning copies the pointer, so both props refer to the same object. Resetting the original
    // then drops its own reference.
    EXPECT_EQ(copy->SfmData, d3->SfmData);
    d3->ResetParameters();
    EXPECT_FALSE(d3->SfmData);
}
