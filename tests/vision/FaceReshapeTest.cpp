/*
 * Checks a prop that reshapes a face in a picture or video: offsets set on its contour points are
 * painted into a small flow picture, and drawing the layer shifts pixels by what that picture
 * holds. The painting and drawing tests set the landmarks by hand, while the fetch tests let the
 * pipeline find a bright block in a generated picture or clip. The last two take the model files
 * away or spoil them and record what the prop requests from the download service. Hooks and the
 * model folder outlive a single test, so a test that changes them puts them back at its end.
 */
#include "support/ImageAsset.h"
#include "ops/EditorHooks.h"
#include "StandInModels.h"
#include "draw/DrawFixture.h"
#include "media/QVAssetImage.h"
#include "medialayer/MediaLayerFixture.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/params/GroupParam.h"
#include "vision/face/DataFaceDIY.h"
#include "vision/face/FacePipeline.h"
#include "vision/infer/ModelDownload.h"

#include <filesystem>
#include <fstream>

using namespace Quorvel::Data;

namespace {

class FaceReshape : public QvTest::DrawTest {
protected:
    void SetUp() override {
        QvTest::DrawTest::SetUp();
        ASSERT_FALSE(QvTest::AppAssets().empty());
    }
    // A prop whose landmarks all sit at `at` (fed in directly, as if the pipeline had run).
    static std::shared_ptr<DataFaceDIY> Face(Quorvel::Logic::Node& layer, glm::vec2 at = {0.5f, 0.5f}) {
        auto face = std::make_shared<DataFaceDIY>(&layer);
        // With every landmark on one spot, whichever contour point is moved paints around the same
        // place, so a test can read one known texel.
        face->FaceRefined.assign(DataFaceDIY::VertexCount, glm::vec4(at, 0.0f, 1.0f));
        face->ValidFace = true;
        layer.Props->push_back(face);
        return face;
    }
    // In v, x and y are the offset and z is the point's size factor; a z of 0 switches the point
    // off.
    static void Move(DataFaceDIY& face, const char* list, int point, glm::vec3 v) {
        face.GetContourPoint(list, point)->Set(v);
    }
    // A texel at rest is 128, 128, 0, 255: red and green carry the x and y offsets around their
    // middle value. A picture without texels would pass too, so the size has to be checked
    // separately.
    static bool Neutral(const FaceFlowMap& flow) {
        for (size_t i = 0; i < flow.Texels().size(); i += 4)
            if (flow.Texels()[i] != 128 || flow.Texels()[i + 1] != 128 || flow.Texels()[i + 2] != 0 ||
                flow.Texels()[i + 3] != 255)
                return false;
        return true;
    }
};

// The longer side becomes 512 and the other keeps the proportion: 1920 x 1080 gives 512 * 1080 /
// 1920 = 288. A rotation of 90 swaps the sides, and 640 x 640 is scaled down to 512 x 512.
TEST_F(FaceReshape, TheFlowPictureFollowsTheMediaAndStaysNeutralAtRest) {
    struct Case {
        int w, h, rotation, flowW, flowH;
    } cases[] = {{1920, 1080, 0, 512, 288}, {1920, 1080, 90, 288, 512}, {640, 640, 0, 512, 512}};
    for (const auto& c : cases) {
        auto video = Quorvel::Logic::Node::New<Quorvel::Logic::NodeMediaVideo>(QvTest::FakeVideo(c.w, c.h, 1.0f,
                                                                                                 c.rotation),
                                                                               nullptr);
        auto face = Face(*video);
        face->Deform();
        ASSERT_TRUE(face->FlowMap());
        EXPECT_EQ(face->FlowMap()->Width(), c.flowW);
        EXPECT_EQ(face->FlowMap()->Height(), c.flowH);
        EXPECT_TRUE(Neutral(face->FlowPicture())) << c.w << "x" << c.h;
    }
}

TEST_F(FaceReshape, StrokesNeedARadiusAndAnOffsetAndTheChinPullsTwiceAsHard) {
    auto video = Quorvel::Logic::Node::New<Quorvel::Logic::NodeMediaVideo>(QvTest::FakeVideo(1920, 1080, 1.0f),
                                                                           nullptr);
    auto face = Face(*video);
    // The flow picture is 512 x 288 here, so texel (255, 143) touches the middle, where all the
    // landmarks sit.
    auto red = [&] { return static_cast<int>(face->FlowPicture().Texel(255, 143)[0]); };
    // Radius 0, or a point's size factor 0, paints nothing.
    Move(*face, "_face_contour", 2, {1.0f, 0.0f, 0.0f});
    face->Deform();
    EXPECT_TRUE(Neutral(face->FlowPicture()));
    Move(*face, "_face_contour", 2, {1.0f, 0.0f, 1.0f});
    face->Get<PFloat>("_radius")->Set(0.0f, false);
    face->Deform();
    EXPECT_TRUE(Neutral(face->FlowPicture()));
    face->Get<PFloat>("_radius")->Set(0.5f, false);
    face->Deform();
    const int outline = red();
    EXPECT_GT(outline, 128);
    EXPECT_EQ(face->FlowPicture().Texel(255, 143)[1], 128); // moved along x only

    // The same offset on outline point 3 (landmark 175) pulls with strength 2.
    Move(*face, "_face_contour", 2, {0.0f, 0.0f, 1.0f});
    // Point 2 was zeroed first; with both offsets in place a stronger red could come from two
    // strokes adding up instead of from the strength of point 3.
    Move(*face, "_face_contour", 3, {1.0f, 0.0f, 1.0f});
    face->Deform();
    EXPECT_GT(red(), outline);
    EXPECT_EQ(DataFaceDIY::Landmark("_face_contour", 3), 175);
    EXPECT_EQ(DataFaceDIY::Landmark("_face_contour", 9), 0);
}

TEST_F(FaceReshape, AFetchRunsThePipelineOnTheUprightPictureAndSettlesANewOne) {
    // One bright block on a dark 256 x 256 picture is the stand-in detector's one face.
    auto image = QvTest::ImageAsset(
        256, 256,
        [](int x, int y) {
            // The block fills one 16 x 16 cell of the detector's grid, column 10 and row 3 from
            // the top, so its centre is pixel (168, 56).
            const std::uint8_t v = (x >= 160 && x < 176 && y >= 48 && y < 64) ? 255 : 0;
            return glm::u8vec4(v, v, v, 255);
        },
        false);
    auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeMediaImage>(image);
    auto face = std::make_shared<DataFaceDIY>(layer.get());
    ASSERT_TRUE(face->Pipeline());
    face->FaceIndex = 2; // only one face: face 0 is tracked
    int refreshes = 0;
    auto& hooks = Quorvel::Ops::EditorHooks::Get();
    const auto panelRefresh = hooks.RefreshText;
    // The lambda refers to a local counter, so the panel's own hook goes back right after the
    // fetch, before a later refresh could reach a counter that is gone.
    hooks.RefreshText = [&] { ++refreshes; };
    face->OnFetched(0.0f);
    hooks.RefreshText = panelRefresh;
    EXPECT_EQ(refreshes, 1) << "the property panel shows the faces found";
    EXPECT_TRUE(face->ValidFace);
    EXPECT_EQ(face->Pipeline()->Frames, 3); // a new pipeline runs twice more on its first frame
    EXPECT_EQ(face->Faces().size(), 1u);
    ASSERT_EQ(face->FaceRefined.size(), 468u);
    // The block's centre in normalised coordinates of the upright picture, y up.
    const glm::vec2 centre(168.0f / 256.0f, 1.0f - 56.0f / 256.0f);
    glm::vec2 mean(0.0f);
    for (const auto& v : face->FaceRefined) mean += glm::vec2(v) / 468.0f;
    EXPECT_LT(glm::length(mean - centre), 0.01f);
    // The same time again is no jump, and the pipeline is no longer new, so this fetch adds a
    // single run: 3 becomes 4.
    face->OnFetched(0.0f);
    EXPECT_EQ(face->Pipeline()->Frames, 4);
    // Taking the prop off its layer releases the pipeline.
    face->OnAddedOrRemoved(false);
    EXPECT_EQ(face->Pipeline(), nullptr);
}

// From 1/30 to 1.5 is a step of about 1.47 seconds, so the run count starts over at 3 instead of
// going on to 5. The steps of 1/30 on either side add one run each.
TEST_F(FaceReshape, AJumpOfMoreThanASecondSettlesThePipelineAgain) {
    QvTest::TempDir dir;
    const std::string clip = dir.File("face.mp4");
    // Draws the same block as the picture test, columns 160 to 175 and rows 48 to 63, on black.
    // Lossless coding at full chroma resolution keeps its edges sharp for the detector.
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i color=black:s=256x256:r=30:d=2 -vf \"geq=lum='if(between(X,160,175)"
                               "*between(Y,48,63),255,16)':cb=128:cr=128\" -c:v libx264 -qp 0 -pix_fmt yuv444p",
                               clip));
    auto video = QvTest::VideoLayer(*root, clip);
    auto face = std::make_shared<DataFaceDIY>(video.get());
    ASSERT_TRUE(face->Pipeline());
    struct Step {
        float time;
        int frames; // runs of the pipeline so far, less the resets
    } steps[] = {{0.0f, 3}, {1.0f / 30.0f, 4}, {1.5f, 3}, {1.5f + 1.0f / 30.0f, 4}};
    for (const auto& s : steps) {
        video->AssetVideo->SeekTo(s.time, false);
        // Loading goes on after SeekTo returns, so the fetch has to wait until the frame for this
        // step is in.
        ASSERT_TRUE(QvTest::WaitFor([&] { return !video->AssetVideo->IsLoading(); }));
        face->OnFetched(s.time);
        EXPECT_TRUE(face->ValidFace);
        EXPECT_EQ(face->Pipeline()->Frames, s.frames) << s.time;
    }
    EXPECT_EQ(face->Faces().size(), 1u);
}

TEST_F(FaceReshape, PixelsMoveTheWayAndAsFarAsTheFlowAsks) {
    // A ramp picture: red 4 x column, green 7 x row (from the top), so a sampled colour tells
    // where in the picture it came from.
    auto image = QvTest::ImageAsset(QvTest::kW, QvTest::kH, [](int x, int y) {
        // The ramp may not wrap around a byte: 4 * x fits up to column 63 and 7 * y up to row 36,
        // so a larger canvas needs smaller factors here and in pixelsPerStep.
        return glm::u8vec4(static_cast<std::uint8_t>(4 * x), static_cast<std::uint8_t>(7 * y), 0, 255);
    });
    auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeMediaImage>(image);
    layer->TimeLine->Duration = layer->TimeLine->End = 10.0f;
    root->AddChild(layer);
    auto face = Face(*layer);
    face->Get<PFloat>("_strength")->Set(1.0f, false);
    Prepare();
    const int px = QvTest::kW / 2, row = QvTest::kH / 2; // the landmarks' place, counted from the top
    // OutPixel counts rows from the bottom, the ramp from the top, hence the flipped row.
    auto shown = [&] { return OutPixel(px, QvTest::kH - 1 - row); };
    root->Draw(0.0f, false);
    // Taken before any offset is set, as the reference for each case and for the hidden prop at
    // the end.
    const auto plain = shown();

    struct Case {
        glm::vec3 offset;
        int channel;
        float sign; // how the sampled colour changes for content moving that way
        float pixelsPerStep;
    } cases[] = {
        {{1.0f, 0.0f, 1.0f}, 0, -1.0f, 4.0f}, // right: the colour comes from the left
        {{-1.0f, 0.0f, 1.0f}, 0, 1.0f, 4.0f}, // left
        {{0.0f, 1.0f, 1.0f}, 1, 1.0f, 7.0f},  // up: from below, further down the rows
    };
    for (const auto& c : cases) {
        // Each case sets the same point, so its offset replaces the previous one and the cases
        // don't add up.
        Move(*face, "_face_contour", 3, c.offset);
        root->Draw(0.0f, false);
        const auto& flow = face->FlowPicture();
        const std::uint8_t* texel = flow.Texel(flow.Width() / 2 - 1, flow.Height() / 2 - 1);
        // The flow is an offset around 0.5 in picture fractions, scaled by "_strength" x 0.1.
        const float expected = (texel[c.channel] / 255.0f - 0.5f) * 0.1f *
                               static_cast<float>(c.channel == 0 ? QvTest::kW : QvTest::kH);
        // Turns the colour change back into pixels: for a move to the right, red falling by 8
        // gives -1 * -8 / 4 = 2. A move the wrong way comes out negative and fails the comparison
        // below.
        const float moved = c.sign * (shown()[c.channel] - plain[c.channel]) / c.pixelsPerStep;
        // Has to exceed the tolerance of 0.35 used next, or a picture that didn't move at all
        // could pass.
        EXPECT_GT(std::fabs(expected), 0.5f) << "a visible move";
        EXPECT_NEAR(moved, std::fabs(expected), 0.35f) << "channel " << c.channel;
    }
    // Hidden, the picture is drawn unchanged.
    face->Hided = true;
    // The last case's offset is still set, so the plain colour can return only because the prop is
    // hidden.
    root->Draw(0.0f, false);
    QvTest::ExpectPixelNear(shown(), plain, 1);
}

} // namespace

namespace {

TEST_F(FaceReshape, WithoutItsModelsThePropOffersThemAndStartsOnceTheyAreIn) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(QvTest::AppAssets()) / FacePipeline::FolderName;
    const fs::path aside = folder.string() + ".aside";
    // Renaming keeps the real models intact and makes the folder look as if nothing had been
    // downloaded.
    fs::rename(folder, aside);
    std::vector<std::string> offered;
    std::function<void()> installed;
    auto& download = ModelDownloadServices::Get();
    const auto dialog = download.Open;
    // Stands in for the dialog: it notes the name asked for and keeps the continuation, so the
    // test decides when the installation finishes.
    download.Open = [&](const std::string& name, std::function<void()> finished) {
        offered.push_back(name);
        installed = std::move(finished);
    };
    auto image = std::make_shared<Quorvel::Native::QVAssetImage>();
    image->Width = image->Height = 64;
    image->Texture = Engine::Texture2D::Create(64, 64, Engine::TextureFormat::RGBA8);
    auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeMediaImage>(image);
    auto face = std::make_shared<DataFaceDIY>(layer.get());
    EXPECT_EQ(face->Pipeline(), nullptr);
    ASSERT_EQ(offered, (std::vector<std::string>{"_facediy"}));
    // The files copied in: the dialog's continuation gives the prop its pipeline.
    fs::rename(aside, folder);
    ASSERT_TRUE(installed);
    // Must come after the folder is back, since the continuation loads the models from it. The
    // count of offers staying at 1 shows that they loaded without a second request.
    installed();
    EXPECT_NE(face->Pipeline(), nullptr);
    EXPECT_EQ(offered.size(), 1u);
    // A continuation that outlives its prop does nothing.
    face.reset();
    // The test still holds the continuation after the prop is destroyed, so it must notice that
    // the prop is gone instead of using it.
    installed();
    download.Open = dialog;
}

TEST_F(FaceReshape, UnreadableModelFilesAreOfferedAgainLikeMissingOnes) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(QvTest::AppAssets()) / FacePipeline::FolderName;
    const fs::path aside = folder.string() + ".aside";
    std::vector<std::string> offered;
    auto& download = ModelDownloadServices::Get();
    const auto dialog = download.Open;
    download.Open = [&](const std::string& name, std::function<void()>) { offered.push_back(name); };
    auto image = std::make_shared<Quorvel::Native::QVAssetImage>();
    image->Width = image->Height = 64;
    image->Texture = Engine::Texture2D::Create(64, 64, Engine::TextureFormat::RGBA8);
    auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeMediaImage>(image);
    const std::string noise(4096, '\x5a');
    // Two kinds of damage: files of zero bytes, and 4096 bytes that are no model.
    for (const std::string& bytes : {std::string(), noise}) {
        fs::rename(folder, aside);
        fs::create_directories(folder);
        // Every real file name gets a spoiled copy, so the offer can't be explained by a missing
        // file. Each stream closes at the end of its statement, which puts the bytes on disk
        // before the prop is built.
        for (const auto& e : fs::directory_iterator(aside))
            std::ofstream(folder / e.path().filename(), std::ios::binary) << bytes;
        offered.clear();
        // The offer is made during construction, so each round needs a new prop and an emptied
        // list.
        auto face = std::make_shared<DataFaceDIY>(layer.get());
        EXPECT_EQ(face->Pipeline(), nullptr);
        EXPECT_EQ(offered, (std::vector<std::string>{"_facediy"})) << bytes.size() << " bytes a model";
        // The spoiled folder has to go first, because a rename can't replace a directory that
        // still has files in it.
        fs::remove_all(folder);
        fs::rename(aside, folder);
    }
    download.Open = dialog;
}

} // namespace
