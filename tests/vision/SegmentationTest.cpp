#include "support/ImageAsset.h"
#include "StandInModels.h"
#include "draw/DrawFixture.h"
#include "medialayer/MediaLayerFixture.h"
#include "props/shapes/DataAISAM2.h"
#include "model/nodes/Guid.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/params/PBool.h"
#include "vision/infer/ModelDownload.h"
#include "vision/segment/SAM2.h"
#include "engine/ui/PngFile.h"
#include "support/ScratchDataFolder.h"
#include "model/playback/PlaybackServices.h"

#include <filesystem>
#include <fstream>

using namespace Quorvel::Data;
namespace fs = std::filesystem;

namespace {

// The stand-in segmenter takes bright areas for the object.
class Segmentation : public QvTest::DrawTest {
protected:
    static void SetUpTestSuite() { Quorvel::Logic::MediaLayers::Install(); }
    void SetUp() override {
        QvTest::DrawTest::SetUp();
        ASSERT_FALSE(QvTest::AppAssets().empty());
        auto setting = root->GetProp<DataProjectSetting>();
        setting->ProjectGUID = Quorvel::Logic::NewGuid();
        fs::create_directories(setting->ProjectPath());
    }
    void TearDown() override {
        SAM2::Destroy();
        SAM2MaskFileProxy::DisposeAllInstances();
        QvTest::DrawTest::TearDown();
    }
    static std::shared_ptr<DataAISAM2> AddMask(Quorvel::Logic::Node& layer) {
        auto prop = std::make_shared<DataAISAM2>(&layer);
        layer.Props->push_back(prop);
        prop->OnAddedOrRemoved(true);
        return prop;
    }
    // Mask pixel at normalised (x, y) of the frame, origin top left.
    static int MaskAt(const std::vector<std::uint8_t>& mask, float x, float y) {
        const int s = SAM2::INPUT_SIZE;
        return mask[static_cast<size_t>(y * s) * s + static_cast<size_t>(x * s)];
    }
    QvTest::TempDir dir_;
};

TEST_F(Segmentation, PropagatesThroughAClipIntoTheMaskCacheFile) {
    // 30 frames of 128 x 128: a white 32 x 32 square at y 48, moving right 2 pixels per frame from
    // x 16, on dark grey (which the stand-in takes for background).
    const std::string clip = dir_.File("square.mp4");
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i color=black:s=128x128:r=30:d=1 -vf \"geq=lum='if(between(X,16+2*N,47+2*N)"
                               "*between(Y,48,79),255,70)':cb=128:cr=128\" -c:v libx264 -qp 0 -pix_fmt yuv444p",
                               clip));
    auto video = QvTest::VideoLayer(*root, clip);
    auto* asset = video->AssetVideo.get();
    asset->SeekTo(0.0, false);
    ASSERT_TRUE(QvTest::WaitFor([&] { return !asset->IsLoading() && asset->dataPtr(); }));

    auto prop = AddMask(*video);
    ASSERT_NE(SAM2::Instance(), nullptr) << SAM2::LastError();
    prop->Annotate({{0.25f, 0.5f}}, {});
    EXPECT_EQ(prop->State, DataAISAM2::EState::Annotated);
    const auto& preview = SAM2::Instance()->PreviewMaskBytes();
    ASSERT_EQ(preview.size(), 512u * 512u);
    EXPECT_EQ(MaskAt(preview, 0.25f, 0.5f), 255);
    EXPECT_EQ(MaskAt(preview, 0.75f, 0.5f), 0);

    // While it propagates, the viewport shows the frame with its mask; at the end the time bar
    // and the point tool follow the last frame.
    auto& playback = Quorvel::Logic::PlaybackServices::Get();
    std::vector<std::shared_ptr<Engine::Texture>> shown;
    std::vector<float> indicator;
    int refreshes = 0;
    playback.SetView = [&](std::shared_ptr<Engine::Texture> t) { shown.push_back(t); };
    playback.SetIndicatorPos = [&](float p, bool) { indicator.push_back(p); };
    playback.RefreshTool = [&](float) { ++refreshes; };
    Quorvel::OpenProject::Current().Context->Node = video;
    std::vector<std::uint8_t> midRun;
    prop->StartAnalyze();
    EXPECT_TRUE(SAM2::Instance()->IsTracking());
    ASSERT_TRUE(QvTest::WaitFor(
        [&] {
            SAM2::Instance()->Update();
            if (midRun.empty() && SAM2::Instance()->PropagatedFrames() == 10 && SAM2::Instance()->Preview()) {
                EXPECT_EQ(shown.back(), SAM2::Instance()->Preview());
                midRun = SAM2::Instance()->Preview()->ReadRGBA8();
            }
            return !SAM2::Instance()->IsTracking();
        },
        60000));
    ASSERT_FALSE(midRun.empty());
    const int pw = QvTest::kW, ph = QvTest::kH;
    Engine::UI::WritePngFile(QvTest::ScratchFile("vision-png/segmentation_preview.png").string(), pw, ph, midRun);
    // Frame 10's square (x 36..67 of 128, y 48..79) fitted into the 16:9 canvas: only it is kept.
    EXPECT_EQ(QvTest::PixelAt(midRun, pw, 28, ph / 2)[3], 255);
    EXPECT_EQ(QvTest::PixelAt(midRun, pw, 40, ph / 2)[3], 0) << "the background is cut away";
    EXPECT_EQ(QvTest::PixelAt(midRun, pw, 28, 3)[3], 0);
    EXPECT_EQ(shown.back(), nullptr) << "the viewport's own preview is back";
    EXPECT_EQ(SAM2::Instance()->Preview(), nullptr);
    ASSERT_EQ(indicator.size(), 1u);
    EXPECT_NEAR(indicator[0], video->CCurTime / video->GetTimeLineDuration(), 1e-3f);
    EXPECT_GE(refreshes, 30);
    Quorvel::Logic::PlaybackServices::Reset();

    ASSERT_EQ(prop->MaskDatas.size(), 30u);
    const fs::path file = fs::path(SAM2MaskFileProxy::Folder()) / prop->MaskFileName;
    EXPECT_TRUE(SAM2MaskFileProxy::IsValidFileName(prop->MaskFileName));
    EXPECT_EQ(fs::file_size(file), 12u + 30u * 262144u);
    std::uint32_t header[3] = {};
    std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(header), 12);
    EXPECT_EQ(header[0], 30u);
    EXPECT_EQ(header[1], 512u);
    EXPECT_EQ(header[2], 512u);

    // Each stored mask follows the square in its own frame, at the frame's media time.
    std::vector<std::uint8_t> mask;
    for (int k = 0; k < 30; k += 7) {
        const auto& rec = prop->MaskDatas[static_cast<size_t>(k)];
        EXPECT_NEAR(rec->Time, k / 30.0f, 1e-3f);
        ASSERT_TRUE(prop->FileProxy()->Read(rec->FileIndex, mask));
        const float centre = (32.0f + 2.0f * k) / 128.0f;
        EXPECT_EQ(MaskAt(mask, centre, 0.5f), 255) << "frame " << k;
        EXPECT_EQ(MaskAt(mask, centre + 0.25f, 0.5f), 0) << "frame " << k;
        EXPECT_EQ(MaskAt(mask, centre, 0.15f), 0) << "frame " << k;
        if (k > 16) EXPECT_EQ(MaskAt(mask, 0.2f, 0.5f), 0) << "frame " << k << " left the start behind";
    }
    EXPECT_EQ(prop->GetMaskAtTime(14.0f / 30.0f + 0.004f), prop->MaskDatas[14]->FileIndex);
    EXPECT_EQ(prop->GetMaskAtTime(14.0f / 30.0f + 0.01f), -1);

    // The next fetch ends the live preview; the layer is then cut by the mask stored for its frame.
    // The square clip fills the middle 36 x 36 of the 64 x 36 canvas (read-back rows bottom first).
    const float t = 20.0f / 30.0f;
    video->Fetch(t);
    ASSERT_TRUE(QvTest::WaitFor([&] { return !video->IsLoading(); }));
    video->RefreshNativeTex(t);
    prop->OnFetched(t);
    EXPECT_EQ(prop->State, DataAISAM2::EState::None);
    Prepare();
    auto at = [&](float x128) {
        root->Draw(t, false);
        return OutPixel(14 + static_cast<int>(x128 * 36.0f / 128.0f), QvTest::kH - 1 - 18);
    };
    EXPECT_GT(at(71.5f)[0], 200); // the square at frame 20 is kept
    EXPECT_LT(at(31.5f)[0], 5);   // the grey where it started is cut away
    prop->Hided = true;           // a hidden mask leaves the layer whole
    EXPECT_GT(at(31.5f)[0], 40);

    // A new run that loses its prop midway: the segmenter stops and lets go of the prop and layer.
    auto* engine = SAM2::Instance();
    prop->StartAnalyze();
    ASSERT_TRUE(engine->IsTracking());
    engine->Update();
    video->Props->erase(std::remove(video->Props->begin(), video->Props->end(), prop), video->Props->end());
    prop.reset();
    EXPECT_FALSE(engine->IsTracking());
    EXPECT_EQ(engine->Progress(), 0.0f);
    EXPECT_EQ(engine->Preview(), nullptr);
    for (int i = 0; i < 5; ++i) engine->Update(); // nothing left to step
}

TEST_F(Segmentation, ASavedImageMaskCutsTheLayerAtEveryTime) {
    // Dark grey 64 x 36 picture with a white block at columns 8..23, rows 8..27 (top row first).
    auto image = QvTest::ImageAsset(QvTest::kW, QvTest::kH, [](int x, int y) {
        const std::uint8_t v = (x >= 8 && x < 24 && y >= 8 && y < 28) ? 255 : 60;
        return glm::u8vec4(v, v, v, 255);
    });
    auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeMediaImage>(image);
    layer->TimeLine->Duration = layer->TimeLine->End = 10.0f;
    root->AddChild(layer);
    Prepare();
    root->Draw(0.0f, false);
    // Read-back rows are bottom first: picture row r is output row kH - 1 - r.
    const auto outside = [&] { return OutPixel(48, QvTest::kH - 1 - 18); };
    const auto inside = [&] { return OutPixel(16, QvTest::kH - 1 - 18); };
    QvTest::ExpectPixelNear(outside(), {60, 60, 60, 255}, 2);

    auto prop = AddMask(*layer);
    ASSERT_NE(SAM2::Instance(), nullptr) << SAM2::LastError();
    prop->Annotate({{16.0f / 64.0f, 18.0f / 36.0f}}, {});
    prop->SaveImageMask();
    ASSERT_EQ(prop->MaskDatas.size(), 1u);
    EXPECT_EQ(prop->State, DataAISAM2::EState::Saved);
    Engine::CommandBuffer cmd;
    EXPECT_EQ(prop->SetMaskShader({}, cmd), "_bluredTex");
    const std::string dump = cmd.Dump();
    for (const char* line : {"SetGlobalInt _sam2_state = 2", "SetGlobalFloat _sam2_dilate = 0.547723",
                             "SetGlobalInt _sam2_invert = -1", "SetGlobalFloat _sam2_outline = 0.100000"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;

    for (float t : {0.0f, 5.0f}) {
        root->Draw(t, false);
        QvTest::ExpectPixelNear(inside(), {255, 255, 255, 255}, 3);
        EXPECT_LE(outside()[0], 3) << "cut away at " << t;
    }
    // Inverted, the block is cut and the rest kept.
    prop->Get<Quorvel::Data::PBool>("_invert")->SetBoolean(true);
    root->Draw(0.0f, false);
    EXPECT_LE(inside()[0], 3);
    QvTest::ExpectPixelNear(outside(), {60, 60, 60, 255}, 3);
}

TEST_F(Segmentation, StoredRecordsReplaceWithinAHundredTwentiethOfASecond) {
    auto prop = std::make_shared<DataAISAM2>(root.get());
    struct Case {
        float second;
        size_t count;
    } cases[] = {{1.005f, 1}, {1.010f, 2}};
    for (const auto& c : cases) {
        prop->MaskDatas.clear();
        auto first = std::make_shared<DataMaskFile>(1.0f);
        first->FileIndex = 0;
        prop->CheckAddMask(first);
        auto second = std::make_shared<DataMaskFile>(c.second);
        second->FileIndex = 1;
        prop->CheckAddMask(second);
        ASSERT_EQ(prop->MaskDatas.size(), c.count) << c.second;
        EXPECT_EQ(prop->MaskDatas.back()->FileIndex, 1);
        EXPECT_FLOAT_EQ(prop->MaskDatas.back()->Time, c.second);
    }
    // Sorted by time whatever the order of arrival.
    prop->CheckAddMask(std::make_shared<DataMaskFile>(0.5f));
    EXPECT_FLOAT_EQ(prop->MaskDatas.front()->Time, 0.5f);
}

TEST_F(Segmentation, WithoutModelsThereIsNoSegmenterAndAnnotationOnlySetsTheState) {
    const fs::path models = fs::path(Quorvel::Env::AppAssetsDir()) / "SAM2";
    fs::rename(models / "mlp_v1.onnx", models / "mlp_v1.keep"); // the head that is never loaded
    EXPECT_FALSE(SAM2::IsAppAssetsDownloaded());
    auto prop = AddMask(*root);
    EXPECT_EQ(SAM2::Instance(), nullptr);
    prop->Annotate({{0.5f, 0.5f}}, {});
    EXPECT_EQ(prop->State, DataAISAM2::EState::Annotated);
    prop->StartAnalyze();
    EXPECT_EQ(prop->State, DataAISAM2::EState::Annotated);
    fs::rename(models / "mlp_v1.keep", models / "mlp_v1.onnx");
    EXPECT_TRUE(SAM2::IsAppAssetsDownloaded());

    // A model file cut short (an interrupted download) or empty is reported by name, never
    // thrown, and the models are offered again as when they are missing.
    std::vector<std::string> offered;
    auto& download = ModelDownloadServices::Get();
    const auto dialog = download.Open;
    download.Open = [&](const std::string& name, std::function<void()>) { offered.push_back(name); };
    fs::rename(models / "image_encoder_v1.onnx", models / "image_encoder_v1.keep");
    for (const std::string& bytes : {std::string("\x08\x07\x3a\x90", 4), std::string()}) {
        offered.clear();
        std::ofstream(models / "image_encoder_v1.onnx", std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(SAM2::CheckInit(), nullptr);
        EXPECT_NE(SAM2::LastError().find("image_encoder_v1"), std::string::npos) << SAM2::LastError();
        EXPECT_EQ(offered, (std::vector<std::string>{"_sam2"})) << bytes.size() << " bytes";
    }
    download.Open = dialog;
    fs::remove(models / "image_encoder_v1.onnx");
    fs::rename(models / "image_encoder_v1.keep", models / "image_encoder_v1.onnx");
    EXPECT_NE(SAM2::CheckInit(), nullptr);
}

} // namespace
