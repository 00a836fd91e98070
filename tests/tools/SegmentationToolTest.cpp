// The segmentation point tool and its panel in the running editor, on the stand-in models (they
// take bright areas for the object): taps on a clip's object predict its mask, the points have
// their own undo and redo, and analysing propagates the mask through the clip so that it follows
// the object.
#include "ToolFixture.h"

#include "media/QVAssetVideo.h"
#include "medialayer/MediaLayerFixture.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Guid.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "project/ProjectCleaner.h"
#include "props/shapes/DataAISAM2.h"
#include "support/ScratchDataFolder.h"
#include "ui/timeline/TimelinePanels.h"
#include "engine/ui/Slider.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"
#include "ui/tools/SAM2TrackerEditor.h"
#include "ui/tools/UIHandler.h"
#include "ui/tools/UISAM2.h"
#include "vision/StandInModels.h"
#include "vision/segment/SAM2.h"
#include "vision/segment/SAM2MaskFileProxy.h"

#include <filesystem>
#include <fstream>

namespace QvTest {

using Quorvel::Data::DataAISAM2;
using Quorvel::Data::SAM2;
using Quorvel::UI::SAM2TrackerEditor;
using Quorvel::UI::UISAM2;
using Mode = UISAM2::PointMode;

class SegmentationTool : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        ASSERT_FALSE(AppAssets().empty());
        auto setting = Project().Root->GetProp<Quorvel::Data::DataProjectSetting>();
        setting->ProjectGUID = Quorvel::Logic::NewGuid();
        std::filesystem::create_directories(setting->ProjectPath());
    }
    void TearDown() override {
        if (!modelsFolder.empty() && std::filesystem::exists(modelsFolder + ".aside")) {
            std::filesystem::remove_all(modelsFolder);
            std::filesystem::rename(modelsFolder + ".aside", modelsFolder);
        }
        SAM2::Destroy();
        Quorvel::Data::SAM2MaskFileProxy::DisposeAllInstances();
        ToolTest::TearDown();
    }
    // 30 frames of 128 x 128 at 30 fps: a white 32 x 32 square in the upper half (rows 16..47 from
    // the top), moving right 2 pixels a frame from x 16, on dark grey.
    // `models` false: the segmentation models are moved aside first, as on a fresh installation.
    void Start(bool models = true) {
        if (!models) {
            modelsFolder = (std::filesystem::path(AppAssets()) / SAM2::FolderName).string();
            std::filesystem::rename(modelsFolder, modelsFolder + ".aside");
        }
        const std::string clip = ScratchFile("tools-sam2/square.mp4").string();
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=black:s=128x128:r=30:d=1 -vf \"geq=lum='if(between(X,16+2*N,47+2*N)"
                           "*between(Y,16,47),255,70)':cb=128:cr=128\" -c:v libx264 -qp 0 -pix_fmt yuv444p",
                           clip));
        auto asset = std::make_shared<Quorvel::Native::QVAssetVideo>(1.0f, nullptr);
        ASSERT_TRUE(asset->Init(clip));
        video = Node::New<Quorvel::Logic::NodeMediaVideo>(asset, nullptr);
        video->ResetTimeLineData();
        video->Name = "Clip";
        sam = std::make_shared<DataAISAM2>(nullptr);
        video->Props->push_back(sam);
        sam->OnFixRef(video.get());
        Add(video);
        sam->OnAddedOrRemoved(true);
        if (models) ASSERT_NE(SAM2::Instance(), nullptr) << SAM2::LastError();
        ASSERT_NE(OpenRow(video), nullptr);
        for (int i = 0; i < 200 && !video->AssetVideo->dataPtr(); ++i) ui->Step();
        ASSERT_NE(video->AssetVideo->dataPtr(), nullptr);
        ui->Step(3);
        ASSERT_TRUE(Tool()->IsOn());
    }
    static UISAM2* Tool() { return dynamic_cast<UISAM2*>(View()->SAM2); }
    SAM2TrackerEditor* Panel() const {
        UIPropItem* row = RowOf(sam);
        return row ? row->Owner()->GetComponentInChildren<SAM2TrackerEditor>() : nullptr;
    }
    // A point of the clip's picture (origin top left, 0..1) on screen.
    glm::vec2 OnClip(glm::vec2 image) const {
        const glm::vec2 size = Quorvel::UI::ToolSpace::NormScreen(video->GetSize(false));
        const glm::vec2 np = 0.5f - size * 0.5f + glm::vec2(image.x, 1.0f - image.y) * size;
        return At(np);
    }
    // The predicted mask at a point of the clip's picture (origin top left).
    static int Preview(glm::vec2 image) {
        const int s = SAM2::INPUT_SIZE;
        const auto& m = SAM2::Instance()->PreviewMaskBytes();
        return m.empty() ? -1 : m[static_cast<size_t>(image.y * s) * s + static_cast<size_t>(image.x * s)];
    }
    static int MaskAt(const std::vector<std::uint8_t>& m, glm::vec2 image) {
        const int s = SAM2::INPUT_SIZE;
        return m[static_cast<size_t>(image.y * s) * s + static_cast<size_t>(image.x * s)];
    }

    std::shared_ptr<Quorvel::Logic::NodeMediaVideo> video;
    std::shared_ptr<DataAISAM2> sam;
    std::string modelsFolder;
};

TEST_F(SegmentationTool, TwoTapsOnTheObjectStartASegmentationWhoseMaskFollowsIt) {
    Start();
    EXPECT_TRUE(Tool()->Tip->Owner()->ActiveSelf()) << "the hint shows before the first tap";
    EXPECT_EQ(Tool()->CurPointMode(), Mode::Positive);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->AnalyzeBtn->color, SAM2TrackerEditor::kGrey) << "nothing to analyse without points";

    // The first tap encodes the frame: the busy mark shows, and ten frames later the point is in.
    ui->Tap(OnClip({0.25f, 0.25f}));
    EXPECT_TRUE(Tool()->LoadingShown());
    EXPECT_FALSE(Tool()->HasPoint());
    ui->Step(UISAM2::kFirstAnnotateDelay + 2);
    EXPECT_FALSE(Tool()->LoadingShown());
    ASSERT_EQ(Tool()->GetPoints().size(), 1u);
    ASSERT_EQ(Tool()->Handlers().size(), 1u);
    EXPECT_LT(glm::distance(Tool()->Handlers()[0]->Position(), OnClip({0.25f, 0.25f})), 1.0f);
    EXPECT_EQ(sam->State, DataAISAM2::EState::Annotated);
    EXPECT_EQ(Preview({0.25f, 0.25f}), 255) << "the square is the object";
    EXPECT_EQ(Preview({0.25f, 0.75f}), 0) << "below it is background";
    EXPECT_EQ(Preview({0.75f, 0.25f}), 0);

    // The second tap, on the object too, annotates at once.
    ui->Tap(OnClip({0.3f, 0.3f}));
    ui->Step(2);
    EXPECT_EQ(Tool()->GetPoints().size(), 2u);
    EXPECT_FALSE(Tool()->LoadingShown());
    EXPECT_FALSE(Tool()->Tip->Owner()->ActiveSelf());
    EXPECT_EQ(sam->State, DataAISAM2::EState::Annotated) << "the frames shown since keep the points";
    EXPECT_NE(Panel()->AnalyzeBtn->color, SAM2TrackerEditor::kGrey);
    EXPECT_EQ(UndoCount(), 0u) << "points are the tool's own, not the editor's history";
    EXPECT_TRUE(ui->SavePng(Shot("segmentation_points.png"))); // for a person to look at

    // Analyse: the mask propagates to the clip's end, one frame a step, and follows the square.
    ui->Tap(Panel()->AnalyzeBtn->Owner());
    EXPECT_TRUE(SAM2::Instance()->IsTracking());
    EXPECT_FALSE(Tool()->HasPoint()) << "analysing drops the tool's points";
    for (int i = 0; i < 600 && SAM2::Instance()->IsTracking(); ++i) ui->Step();
    ASSERT_FALSE(SAM2::Instance()->IsTracking());
    ASSERT_GE(sam->MaskDatas.size(), 25u);
    std::vector<std::uint8_t> mask;
    for (size_t k : {size_t{5}, size_t{15}, sam->MaskDatas.size() - 1}) {
        const auto& rec = sam->MaskDatas[k];
        ASSERT_TRUE(sam->FileProxy()->Read(rec->FileIndex, mask));
        const float frame = rec->Time * 30.0f;
        const float centre = (32.0f + 2.0f * frame) / 128.0f;
        EXPECT_EQ(MaskAt(mask, {centre, 0.25f}), 255) << "frame " << frame;
        EXPECT_EQ(MaskAt(mask, {centre, 0.75f}), 0) << "frame " << frame;
        if (frame > 16) EXPECT_EQ(MaskAt(mask, {0.2f, 0.25f}), 0) << "frame " << frame << " left the start behind";
    }
    // The strip marks the frames with a mask; save turns the prop's state to saved.
    ui->Step(2);
    const auto& strip = Panel()->StatusTex();
    ASSERT_NE(strip, nullptr);
    std::uint8_t px[4] = {};
    strip->GetPixel32(64, 0, px);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[3], 255);
    EXPECT_NE(Panel()->SaveBtn->color, SAM2TrackerEditor::kGrey);
    ui->Tap(Panel()->SaveBtn->Owner());
    ui->Step(2);
    EXPECT_EQ(sam->State, DataAISAM2::EState::Saved);
    EXPECT_EQ(Panel()->SaveBtn->color, SAM2TrackerEditor::kGrey);

    // The mask cache is one of the project's files: cleaning the project folder (as going home
    // does) keeps it and removes only a stray file beside it.
    const std::filesystem::path folder = Quorvel::Data::SAM2MaskFileProxy::Folder();
    const std::filesystem::path cache = folder / sam->MaskFileName;
    const auto size = std::filesystem::file_size(cache);
    EXPECT_GE(size, 12u + sam->MaskDatas.size() * 512u * 512u);
    std::ofstream(folder / "0123456789abcdef0123456789abcdef") << "stray";
    Quorvel::Project::ProjectCleaner::Clean(*Project().Root);
    ASSERT_TRUE(std::filesystem::exists(cache));
    EXPECT_EQ(std::filesystem::file_size(cache), size);
    EXPECT_FALSE(std::filesystem::exists(folder / "0123456789abcdef0123456789abcdef"));

    // Clear forgets every mask.
    ui->Tap(Panel()->ClearBtn->Owner());
    ui->Step(2);
    EXPECT_TRUE(sam->MaskDatas.empty());
    EXPECT_EQ(sam->State, DataAISAM2::EState::None);
}

TEST_F(SegmentationTool, AnalysingWithoutTheModelsOffersThemAgainAndKeepsThePoints) {
    Start(false);
    Quorvel::UI::UIDlg* dlg = Quorvel::UI::UIOverlay::Instance()->Dlg;
    if (dlg->Shown()) {
        ui->Tap(dlg->BtnNo->Owner());
        ui->Step(2);
    }
    ASSERT_FALSE(dlg->Shown());
    ui->Tap(OnClip({0.25f, 0.25f}));
    ui->Step(UISAM2::kFirstAnnotateDelay + 2);
    ASSERT_TRUE(dlg->Shown()) << "the first tap offers the models";
    ui->Tap(dlg->BtnNo->Owner());
    ui->Step(2);
    ASSERT_EQ(Tool()->GetPoints().size(), 1u) << "the tap's point is kept";
    ASSERT_EQ(SAM2::Instance(), nullptr);

    ui->Tap(Panel()->AnalyzeBtn->Owner());
    ui->Step(2);
    EXPECT_TRUE(dlg->Shown()) << "analysing without the models says why it cannot start";
    EXPECT_EQ(Tool()->GetPoints().size(), 1u) << "the points wait for the analysis";
    EXPECT_EQ(Tool()->Handlers().size(), 1u);
    EXPECT_NE(sam->State, DataAISAM2::EState::Analyzing);

    // The models copied in and the folder checked: the same points analyse.
    std::filesystem::remove_all(modelsFolder);
    std::filesystem::rename(modelsFolder + ".aside", modelsFolder);
    ui->Tap(dlg->BtnOK->Owner());
    ui->Step(2);
    EXPECT_FALSE(dlg->Shown());
    ASSERT_NE(SAM2::Instance(), nullptr) << SAM2::LastError();
    ui->Tap(Panel()->AnalyzeBtn->Owner());
    ui->Step(1);
    EXPECT_TRUE(SAM2::Instance()->IsTracking());
    EXPECT_EQ(sam->State, DataAISAM2::EState::Analyzing);
    EXPECT_FALSE(Tool()->HasPoint());
    for (int i = 0; i < 600 && SAM2::Instance()->IsTracking(); ++i) ui->Step();
    ASSERT_FALSE(sam->MaskDatas.empty());
    std::vector<std::uint8_t> mask;
    ASSERT_TRUE(sam->FileProxy()->Read(sam->MaskDatas.front()->FileIndex, mask));
    EXPECT_EQ(MaskAt(mask, {0.25f, 0.25f}), 255) << "the points tapped before the models came in cut the square";
    EXPECT_EQ(MaskAt(mask, {0.25f, 0.75f}), 0);
}

TEST_F(SegmentationTool, AStopClickThatComesAsTheAnalysisEndsKeepsTheMasks) {
    Start();
    ui->Tap(OnClip({0.25f, 0.25f}));
    ui->Step(UISAM2::kFirstAnnotateDelay + 2);
    ASSERT_TRUE(Tool()->HasPoint());
    ui->Tap(Panel()->AnalyzeBtn->Owner());
    ASSERT_TRUE(SAM2::Instance()->IsTracking());
    ui->Step(1);
    Engine::SceneObject* stop = Panel()->Progress->Owner()->FindChild("StopBtn");
    ASSERT_TRUE(stop->ActiveInHierarchy());
    const glm::vec2 stopAt = Engine::UI::UiHarness::CenterOf(stop);
    for (int i = 0; i < 600 && SAM2::Instance()->IsTracking(); ++i) ui->Step();
    ASSERT_FALSE(SAM2::Instance()->IsTracking());
    ui->Step(2);
    const size_t stored = sam->MaskDatas.size();
    ASSERT_GE(stored, 25u);

    // The menu is back where the running analysis was: the late click finds no points to analyse.
    ui->Tap(stopAt);
    ui->Step(2);
    EXPECT_EQ(sam->MaskDatas.size(), stored) << "the masks are not cleared";
    EXPECT_FALSE(SAM2::Instance()->IsTracking());
}

TEST_F(SegmentationTool, PointUndoRedoAndAnotherFrame) {
    Start();
    ui->Tap(OnClip({0.25f, 0.25f}));
    ui->Step(UISAM2::kFirstAnnotateDelay + 2);
    Tool()->OnClickBtn(1);
    EXPECT_EQ(Tool()->CurPointMode(), Mode::Negative);
    ui->Tap(OnClip({0.7f, 0.7f}));
    ui->Step(2);
    Tool()->OnClickBtn(0);
    ui->Tap(OnClip({0.3f, 0.3f}));
    ui->Step(2);
    ASSERT_EQ(Tool()->GetPoints().size(), 3u);
    EXPECT_EQ(Tool()->GetPoints()[1].Mode, Mode::Negative);

    Tool()->Undo();
    Tool()->Undo();
    ASSERT_EQ(Tool()->GetPoints().size(), 1u);
    EXPECT_EQ(Tool()->GetPoints()[0].Mode, Mode::Positive);
    EXPECT_EQ(Tool()->Handlers().size(), 1u);
    Tool()->Redo();
    ASSERT_EQ(Tool()->GetPoints().size(), 2u);
    EXPECT_EQ(Tool()->GetPoints()[1].Mode, Mode::Negative);
    EXPECT_EQ(Tool()->RedoIcon->color, glm::vec4(1.0f)) << "one more redo is there";
    // A new tap after an undo empties the redo stack.
    ui->Tap(OnClip({0.2f, 0.2f}));
    ui->Step(2);
    EXPECT_EQ(Tool()->GetPoints().size(), 3u);
    Tool()->Redo();
    EXPECT_EQ(Tool()->GetPoints().size(), 3u);
    EXPECT_EQ(Tool()->RedoIcon->color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));

    // A drag on the preview adds no point.
    ui->Drag(OnClip({0.5f, 0.5f}), OnClip({0.6f, 0.6f}), 6);
    ui->Step(2);
    EXPECT_EQ(Tool()->GetPoints().size(), 3u);

    // Another frame drops the points with their history.
    for (int i = 0; i < 3; ++i) {
        Quorvel::UI::TimelinePanels::JumpFrame(1);
        ui->Step(10);
    }
    EXPECT_FALSE(Tool()->HasPoint());
    EXPECT_TRUE(Tool()->Handlers().empty());
    Tool()->Undo();
    EXPECT_FALSE(Tool()->HasPoint()) << "their undo went with them";
    EXPECT_EQ(sam->State, DataAISAM2::EState::None);
}

TEST_F(SegmentationTool, ThePointsReachTheSegmenterInThePicturesOwnSpace) {
    Start();
    // The square clip fills the viewport's height and a part of its width: its edges are 0 and 1.
    const glm::vec2 size = Quorvel::UI::ToolSpace::NormScreen(video->GetSize(false));
    ASSERT_LT(size.x, 0.99f);
    struct Case {
        glm::vec2 np, image;
    } cases[] = {
        {{0.5f - size.x / 2, 0.5f}, {0.0f, 0.5f}},
        {{0.5f + size.x / 2, 0.5f}, {1.0f, 0.5f}},
        {{0.5f, 0.5f + size.y / 2}, {0.5f, 0.0f}}, // the top of the view is the picture's first row
        {{0.5f, 0.5f - size.y / 4}, {0.5f, 0.75f}},
    };
    for (const auto& c : cases) {
        const glm::vec2 got = Tool()->ToImagePoint(c.np);
        EXPECT_NEAR(got.x, c.image.x, 1e-4f) << c.np.x << "," << c.np.y;
        EXPECT_NEAR(got.y, c.image.y, 1e-4f) << c.np.x << "," << c.np.y;
    }
}

} // namespace QvTest
