#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "MediaTestSupport.h"
#include "engine/base/Numbers.h"
#include "engine/serial/Serializer.h"
#include "media/QVAssetAudio.h"
#include "media/audio/AudioSampler.h"
#include "media/props/DataAudio.h"
#include "media/props/DataAudioFilter.h"
#include "media/props/DataAudioSpectrum.h"
#include "model/params/NodeBase.h"
#include "model/params/PList.h"
#include "model/params/ParamServices.h"

using namespace Quorvel::Data;
using namespace std::chrono_literals;

namespace {

class Layer : public Quorvel::Logic::NodeBase {
public:
    float GetCurTime() const override { return 0; }
    float GetTimeLineDuration() const override { return 10; }
    float GetTimeLineStart() const override { return 0; }
    int GetTotalFrame() const override { return 300; }
    float GetLocalTimeP() const override { return 0; }
    float ToWorldTime(float t, bool) const override { return t; }
    std::string GetPath() const override { return "Root/Music"; }
    const std::vector<std::shared_ptr<NData>>& GetPropList() const override { return props; }
    std::vector<std::shared_ptr<NData>> props;
};

// A filter whose chain is a gain set by one parameter.
class GainFilter : public DataAudioFilter {
public:
    explicit GainFilter(Quorvel::Logic::NodeBase* node) : DataAudioFilter(node) {
        AddParam(std::make_shared<PFloat>("_gain", 0.5f, 0.0f, 1.0f, nullptr, this));
    }
    std::string chain;
    std::string FilterChain() override {
        if (!chain.empty()) return chain;
        return "volume=" + std::to_string(Get<PFloat>("_gain")->Value);
    }
};

} // namespace

TEST(DataAudio, HoldsTheVolumeAndChannelParameters) {
    Layer layer;
    DataAudio audio(&layer, nullptr);
    for (const char* key : {"_audio_volume", "_left_channel/_audio_volume", "_right_channel/_audio_volume"}) {
        auto p = audio.Get<PFloat>(key);
        ASSERT_TRUE(p) << key;
        EXPECT_FLOAT_EQ(p->Value, 1.0f) << key;
    }
    ASSERT_TRUE(audio.LeftEnabled());
    ASSERT_TRUE(audio.RightEnabled());
    EXPECT_TRUE(audio.LeftEnabled()->Boolean());
    EXPECT_EQ(audio.Get<PList>("_left_channel")->EnableParamName, "_enable");
    EXPECT_EQ(audio.GetEditor(), "Prefab/UI/PropEditor/BeatTool");
    EXPECT_FALSE(audio.IsHidable());
    EXPECT_EQ(audio.GetTypeInfo().Name(), "Quorvel.Data.DataAudio");

    audio.RightVolume()->Value = 0.25f;
    auto copy = std::dynamic_pointer_cast<DataAudio>(audio.Clone());
    ASSERT_TRUE(copy);
    EXPECT_FLOAT_EQ(copy->RightVolume()->Value, 0.25f);
    EXPECT_NE(copy->RightVolume(), audio.RightVolume());

    std::string json = Engine::Serial::Serialize(audio);
    auto back = Engine::Serial::Deserialize<DataAudio>(json);
    ASSERT_TRUE(back) << json;
    ASSERT_TRUE(back->RightVolume());
    EXPECT_FLOAT_EQ(back->RightVolume()->Value, 0.25f);
}

TEST(DataAudio, WaveformIsBuiltOnFirstUseFromTheTrack) {
    QvTest::TempDir dir;
    std::string wav = dir.File("half.wav");
    // Loud for the first second, silent for the second.
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i \"aevalsrc='lt(t,1)*0.9*sin(2*PI*440*t)':s=44100:d=2\"", wav));
    auto asset = std::make_shared<Quorvel::Native::QVAssetAudio>();
    Layer layer;
    DataAudio audio(&layer, asset);
    EXPECT_FALSE(audio.WaveformTex()) << "no samples yet";
    ASSERT_TRUE(asset->Init(wav));
    asset->LoadAudio(44100, 2);
    for (int i = 0; i < 3000 && asset->IsLoading(); ++i) std::this_thread::sleep_for(1ms);
    auto tex = audio.WaveformTex();
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Width(), DataAudio::kWaveformWidth);
    EXPECT_EQ(tex->Height(), DataAudio::kWaveformHeight);
    EXPECT_EQ(audio.WaveformTex(), tex) << "built once";
    auto lit = [&](int x, int y) { return tex->RawData()[(static_cast<size_t>(y) * tex->Width() + x) * 4 + 3] != 0; };
    EXPECT_TRUE(lit(100, 32));
    EXPECT_TRUE(lit(100, 4)) << "a 0.9 peak fills most of the height";
    EXPECT_FALSE(lit(400, 32)) << "silence draws nothing";
    EXPECT_FALSE(lit(400, 4));
}

TEST(DataAudioFilter, ProcessRunsTheChainAndKeepsChannelsInPlaceAcrossOddPacks) {
    Layer layer;
    GainFilter f(&layer);
    EXPECT_TRUE(f.IsHidable());
    f.Update();
    // Stereo input: left 0.5, right -0.25; packs of odd length.
    std::int64_t pos = 0;
    std::vector<float> in(367), out(367);
    for (int pack = 0; pack < 4; ++pack) {
        for (int i = 0; i < 367; ++i) in[static_cast<size_t>(i)] = ((pos + i) % 2 == 0) ? 0.5f : -0.25f;
        f.Process(in.data(), out.data(), 367);
        for (int i = 0; i < 367; ++i) {
            if (pos + i < 2) continue; // the filter's one-frame delay
            float want = ((pos + i) % 2 == 0) ? 0.25f : -0.125f;
            ASSERT_NEAR(out[static_cast<size_t>(i)], want, 1e-4f) << pack << ":" << i;
        }
        pos += 367;
    }
    f.Get<PFloat>("_gain")->Value = 1.0f;
    f.Update();
    for (int pack = 0; pack < 2; ++pack) {
        for (int i = 0; i < 367; ++i) in[static_cast<size_t>(i)] = ((pos + i) % 2 == 0) ? 0.5f : -0.25f;
        f.Process(in.data(), out.data(), 367);
        pos += 367;
    }
    EXPECT_NEAR(std::fabs(out[300]), (pos - 367 + 300) % 2 == 0 ? 0.5f : 0.25f, 1e-4f) << "the new gain applies";
}

TEST(DataAudioFilter, ARefusedChainPassesAudioThrough) {
    Layer layer;
    GainFilter f(&layer);
    f.chain = "no_such_filter=3";
    f.Update();
    std::vector<float> in = {0.1f, 0.2f, 0.3f, 0.4f}, out(4, 9.0f);
    f.Process(in.data(), out.data(), 4);
    EXPECT_EQ(out, in);
    f.chain = "";
    f.Update();
    f.Process(in.data(), out.data(), 4);
    for (float v : out) EXPECT_LT(std::fabs(v), 0.5f);
}

TEST(AudioSampler, ParametersReadTheSpectrumThroughTheParamService) {
    Quorvel::Logic::AudioSampler sampler;
    auto source = std::make_shared<QvTest::FunctionSource>(2, QvTest::Sine(1000.0));
    sampler.SetProject(source, 4.0f, 30.0f);
    sampler.InitSpectrumContext();
    auto saved = ParamServices::Get();
    sampler.InstallParamService();
    Layer layer;
    DataAudio audio(&layer, nullptr);
    auto param = audio.Volume();
    auto data = ParamServices::Get().GetSpectrumData(*param, 10, 0.1f, 1.2f, 1.0f, "audioTool");
    ASSERT_TRUE(data);
    ASSERT_EQ(data->bands.size(), 31u);
    EXPECT_EQ(std::max_element(data->bands.begin(), data->bands.end()) - data->bands.begin(), 17);
    EXPECT_EQ(Quorvel::Logic::AudioSampler::SmoothingName(param.get(), "audioTool"),
              param->Path() + param->GetUIName());
    EXPECT_EQ(Quorvel::Logic::AudioSampler::SmoothingName(nullptr, "audio_visualizer"), "audio_visualizer");
    EXPECT_FALSE(ParamServices::Get().GetSpectrumData(*param, 119, 0.1f, 1.2f, 1.0f, "audioTool")) << "last frame";
    ParamServices::Get() = saved;
}

TEST(DataAudioSpectrum, IsAPathPropWithTheSpectrumPass) {
    Layer layer;
    DataAudioSpectrum spectrum(&layer);
    ASSERT_TRUE(spectrum.Path());
    EXPECT_EQ(spectrum.Path()->Name, "_shape_path");
    EXPECT_EQ(spectrum.GetCommand(), Quorvel::Renderer::ERenderCommand::AudioSpectrum);
    EXPECT_EQ(static_cast<int>(spectrum.GetCommand()), 21);
    auto copy = std::dynamic_pointer_cast<DataAudioSpectrum>(spectrum.Clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->Path());
    auto back = Engine::Serial::Deserialize<DataAudioSpectrum>(Engine::Serial::Serialize(spectrum));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Path());
}
