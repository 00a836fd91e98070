// What the viewer shows after the edits a user makes while the editor is open: layers joining by
// every path (the new-layer menu, media, a dropped file, duplicate, undo), props added and undone,
// media projects reopened, seeks. Read back from the screen the harness draws.
#include "TimelineFixture.h"

#include "model/ProjectConfig.h"
#include "engine/gpu/RenderTexture.h"
#include "gpu/GpuTestContext.h"
#include "medialayer/MediaLayerFixture.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTransform.h"
#include "model/params/PFloat.h"
#include "model/params/PKeyFrame.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/playback/FetchManager.h"
#include "ops/OPDeleteNode.h"
#include "props/text/DataText2.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"
#include "ops/OPDuplicateNode.h"
#include "ops/OPNewMedia.h"
#include "ops/OPNewNode.h"
#include "ops/OPNewProp.h"
#include "ui/editor/newnode/DroppedFiles.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIViewport.h"

namespace QvTest {

using Quorvel::Ops::OPManager;

class ViewerRefresh : public TimelineBase {
protected:
    static constexpr int kScreenW = 1800;

    void SetUp() override {
        TimelineBase::SetUp();
        OpenEditor();
        Rebuild();
    }

    // The viewer's colour at its centre as the screen shows it now: nothing is asked to redraw.
    glm::vec3 Shown() {
        std::vector<unsigned char> rgba;
        EXPECT_TRUE(ui->Capture(rgba));
        const glm::vec2 c = Centre(Editor()->View()->Viewport->Image->Owner());
        const size_t i = (static_cast<size_t>(c.y) * kScreenW + static_cast<size_t>(c.x)) * 4;
        if (i + 2 >= rgba.size()) return glm::vec3(-1.0f);
        return glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
    }
    // How many pixels of the viewer are near white.
    int BrightInViewer() {
        std::vector<unsigned char> rgba;
        EXPECT_TRUE(ui->Capture(rgba));
        const Engine::UI::UiRect r = WorldRect(Editor()->View()->Viewport->Image->Owner());
        int bright = 0;
        for (int y = static_cast<int>(r.y) + 1; y < static_cast<int>(r.y + r.height) - 1; ++y)
            for (int x = static_cast<int>(r.x) + 1; x < static_cast<int>(r.x + r.width) - 1; ++x) {
                const size_t i = (static_cast<size_t>(y) * kScreenW + static_cast<size_t>(x)) * 4;
                if (i + 2 < rgba.size() && rgba[i] > 200 && rgba[i + 1] > 200 && rgba[i + 2] > 200) ++bright;
            }
        return bright;
    }
    // The same once the preview was asked again for the frame under the play head.
    glm::vec3 Reseeked() {
        const NodePtr at = Ctx().Node ? Ctx().Node : NodePtr(Root());
        Quorvel::OpenProject::Current().FetchMgr->DoSeekImmediately(at);
        ui->Step(20);
        return Shown();
    }
    void Run(std::shared_ptr<Quorvel::Ops::OP> op) {
        OPManager::Main().Enqueue(std::move(op));
        Settle(20);
    }
    // Steps until the root holds `n` layers and none of them loads.
    bool WaitForLayers(size_t n) {
        for (int i = 0; i < 600; ++i) {
            if (Root()->Children().size() >= n && !Root()->IsLoading() && OPManager::Main().Idle()) {
                ui->Step(20);
                return true;
            }
            ui->Step();
        }
        return false;
    }
    // A solid `color` layer added as a new layer is (the operation the menu queues).
    NodePtr AddFill(const glm::vec3& color) {
        auto fill = Node::New<Quorvel::Logic::NodeFill>(Quorvel::Logic::NodeFill::kSolidColor,
                                                        Quorvel::Data::Color(color.r, color.g, color.b));
        Run(std::make_shared<Quorvel::Ops::OPNewNode>(fill, Root()));
        return fill;
    }
    // A 160 x 90 picture of one colour (ffmpeg's colour names).
    std::string Picture(const std::string& colour, const std::string& name) {
        const std::string file = media.File(name);
        EXPECT_TRUE(Ffmpeg("-f lavfi -i color=c=" + colour + ":s=160x90 -frames:v 1", file));
        return file;
    }
    std::string Clip(const std::string& colour, const std::string& name) {
        const std::string file = media.File(name);
        EXPECT_TRUE(Ffmpeg("-f lavfi -i color=c=" + colour + ":s=160x90:r=30:d=2 -pix_fmt yuv420p", file));
        return file;
    }
    static std::shared_ptr<Quorvel::Ops::OPNewMedia> Pick(const std::string& file) {
        auto op = std::make_shared<Quorvel::Ops::OPNewMedia>(Quorvel::Logic::EMedia::File);
        op->CapturedPath = file;
        return op;
    }

    QvTest::TempDir media;
};

void ExpectColour(const glm::vec3& got, const glm::vec3& want, const std::string& what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 0.1f) << what << " channel " << c;
}

const glm::vec3 kBlack(0.0f), kWhite(1.0f), kRed(1.0f, 0.0f, 0.0f), kBlue(0.0f, 0.0f, 1.0f), kLime(0.0f, 1.0f, 0.0f);

TEST_F(ViewerRefresh, EveryLayerAddedWhileTheEditorIsOpenIsDrawn) {
    ExpectColour(Reseeked(), kBlack, "the empty project");
    struct Case {
        const char* path;
        std::function<void()> add;
        glm::vec3 colour;
    };
    const std::vector<Case> cases = {
        {"the new-layer menu", [&] { Run(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Fill")); }, kWhite},
        {"a picked image", [&] { Run(Pick(Picture("red", "red.png"))); }, kRed},
        {"a dropped image", [&] { Quorvel::UI::DroppedFiles::Import(Picture("blue", "blue.png")); }, kBlue},
        {"a picked video", [&] { Run(Pick(Clip("lime", "lime.mp4"))); }, kLime},
    };
    size_t layers = 0;
    for (const Case& c : cases) {
        c.add();
        ASSERT_TRUE(WaitForLayers(++layers)) << c.path;
        const NodePtr top = Root()->Children().back();
        EXPECT_NE(top->RT, nullptr) << c.path;
        EXPECT_NE(top->UIRT, nullptr) << c.path << ": the node strip's thumbnail";
        ExpectColour(Reseeked(), c.colour, c.path);
    }
    // Played, the top layer shows in the frames played too.
    Quorvel::OpenProject::Current().FetchMgr->Play();
    ui->Advance(0.5);
    ExpectColour(Shown(), kLime, "playing");
    Quorvel::OpenProject::Current().FetchMgr->StopPlaying(false);
}

TEST_F(ViewerRefresh, DuplicatedAndUndeletedLayersAreDrawn) {
    const NodePtr red = AddFill(kRed);
    ExpectColour(Reseeked(), kRed, "the new layer");
    Run(std::make_shared<Quorvel::Ops::OPDuplicateNode>(red));
    ASSERT_EQ(Root()->Children().size(), 2u);
    Run(std::make_shared<Quorvel::Ops::OPDeleteNode>(red, true, true));
    ASSERT_EQ(Root()->Children().size(), 1u);
    ExpectColour(Reseeked(), kRed, "the copy, with its source deleted");

    const NodePtr blue = AddFill(kBlue);
    blue->DestroyRT(); // as an export leaves a layer past its end
    Run(std::make_shared<Quorvel::Ops::OPDeleteNode>(blue, true, true));
    ExpectColour(Reseeked(), kRed, "the blue layer deleted");
    OPManager::Main().Undo();
    Settle(20);
    ExpectColour(Reseeked(), kBlue, "the deletion undone");
}

} // namespace QvTest

namespace QvTest {

TEST_F(ViewerRefresh, AnAddedEffectShowsWithoutMovingThePlayHeadAndLeavesWithItsUndo) {
    const NodePtr lime = AddFill(kLime);
    ExpectColour(Shown(), kLime, "the new layer");
    Run(std::make_shared<Quorvel::Ops::OPNewProp>(lime, "_NewProp/_Mask/_ChromaKey"));
    ExpectColour(Shown(), kBlack, "keyed out by the new effect");
    OPManager::Main().Undo();
    Settle(20);
    ExpectColour(Shown(), kLime, "the effect undone");
    OPManager::Main().Redo();
    Settle(20);
    ExpectColour(Shown(), kBlack, "the effect redone");
}

TEST_F(ViewerRefresh, EachBoxOfTheNodeStripShowsItsOwnLayer) {
    const NodePtr red = AddFill(kRed);
    const NodePtr blue = AddFill(kBlue);
    Reseeked();
    for (const auto& [node, colour] : {std::pair{red, kRed}, std::pair{blue, kBlue}}) {
        QUI::UIPropNode* box = Strip()->FindByNode(node.get());
        ASSERT_NE(box, nullptr) << node->Name;
        ASSERT_NE(node->UIRT, nullptr) << node->Name;
        EXPECT_EQ(box->Thumb->texture, node->UIRT) << node->Name;
        EXPECT_TRUE(box->Thumb->Owner()->ActiveInHierarchy()) << node->Name;
        const auto thumb = node->UIRT->ReadRGBA8();
        const auto px = QvTest::PixelAt(thumb, node->UIRT->Width(), node->UIRT->Width() / 2, node->UIRT->Height() / 2);
        ExpectColour(glm::vec3(px[0], px[1], px[2]) / 255.0f, colour, node->Name + "'s thumbnail");
    }
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("viewer-node-strip-thumbnails.png")));
}

TEST_F(ViewerRefresh, AVideoShowsItsFirstFrameWhenItsProjectOpens) {
    Run(Pick(Clip("lime", "lime.mp4")));
    ASSERT_TRUE(WaitForLayers(1));
    ExpectColour(Reseeked(), kLime, "added");
    Engine::SceneObject* home = Find("EditorCanvas/LandscapeRight/ToolBar/HomeBtn");
    ASSERT_NE(home, nullptr);
    // Home saves the project and closes it behind the loading overlay.
    const NodePtr closed = Root();
    ui->Tap(home);
    for (int i = 0; i < 240 && Root() == closed; ++i) ui->Step();
    ASSERT_NE(Root(), closed) << "the project is closed";
    const std::string folder = closed->GetProp<Quorvel::Data::DataProjectSetting>()->ProjectPath();
    std::error_code ec; // a copy for looking at it with `quorvel <copy> --shot`
    const std::string copy = QvTest::ShotPath("viewer-video-project");
    std::filesystem::remove_all(copy, ec);
    std::filesystem::copy(folder, copy, std::filesystem::copy_options::recursive, ec);
    Quit();
    ASSERT_NE(Open(1800, 1000, folder), nullptr);
    ASSERT_TRUE(WaitForLayers(1));
    ui->Step(30);
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("viewer-reopened-video.png")));
    ExpectColour(Shown(), kLime, "reopened, before any play");
}

} // namespace QvTest

namespace QvTest {

TEST_F(ViewerRefresh, ANewTextLayerShowsItsTextRow) {
    Run(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Text2"));
    ASSERT_TRUE(WaitForLayers(1));
    ui->Step(10);
    const NodePtr text = Root()->Children().back();
    const auto prop = text->GetProp<Quorvel::Data::DataText2>(true);
    ASSERT_NE(prop, nullptr) << "the text prop joins once the layer's view is made";
    QUI::UIPropContainer* panel = QUI::UIPropContainer::Instance();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->PropList, nullptr);
    QUI::UIPropItem* row = panel->PropList->FindProp(prop.get());
    ASSERT_NE(row, nullptr) << "the panel lists the text prop";
    EXPECT_TRUE(row->Expanded()) << "the layer's selected prop is open";
    EXPECT_FALSE(row->uiParams_.empty()) << "with its rows";
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("viewer-new-text-panel.png")));
    EXPECT_GT(BrightInViewer(), 100) << "the text is drawn in the viewer";
    for (const std::string& w : log->Of(Engine::LogType::Warning))
        EXPECT_EQ(w.find("prop uiparam not inited"), std::string::npos) << w;
}

} // namespace QvTest

namespace QvTest {

// Only the selected layer draws anew at a seek in this mode; the others keep their pictures.
TEST_F(ViewerRefresh, SeeksWithANewImageLayerSelectedFollowThePlayHead) {
    ASSERT_EQ(Quorvel::ProjectConfig::Instance().PreviewRenderMode(), 0) << "the current-layer preview";
    AddFill(kBlue);
    Run(Pick(Picture("red", "red.png")));
    ASSERT_TRUE(WaitForLayers(2));
    const NodePtr image = Root()->Children().back();
    ASSERT_EQ(Ctx().Node, image);
    // Fully there at the start, gone at the end.
    auto opacity = static_cast<Quorvel::Data::PFloat*>(image->Transform()->GetParam("_opacity").get());
    opacity->ForceAddKeyFrame(0.0f)->y_ = 1.0f;
    opacity->ForceAddKeyFrame(1.0f)->y_ = 0.0f;
    for (float q : {0.5f, 0.8f, 0.2f}) {
        ui->Tap(ScrubPoint(q));
        ui->Step(10);
        const float p = image->GetLocalTimeP();
        EXPECT_NEAR(p, q, 0.05f);
        ExpectColour(Shown(), glm::vec3(1.0f - p, 0.0f, p), "tapped at " + std::to_string(q));
    }
    ui->Drag(ScrubPoint(0.1f), ScrubPoint(0.9f), 10);
    ui->Step(10);
    const float p = image->GetLocalTimeP();
    ExpectColour(Shown(), glm::vec3(1.0f - p, 0.0f, p), "dragged to " + std::to_string(p));
}

} // namespace QvTest

namespace QvTest {

// A project reopened in the same run makes its layers' targets after the strip's boxes: a box
// shows the thumbnail once its layer has one, and no stale one while it has none.
TEST_F(ViewerRefresh, ABoxFollowsItsLayersThumbnailMadeAfterIt) {
    const NodePtr red = AddFill(kRed);
    Reseeked();
    QUI::UIPropNode* box = Strip()->FindByNode(red.get());
    ASSERT_NE(box, nullptr);
    red->DestroyRT();
    Settle(2);
    EXPECT_EQ(box->Thumb->texture, nullptr) << "no thumbnail of a freed target";
    red->ResetRT(false);
    Settle(2);
    ASSERT_NE(red->UIRT, nullptr);
    EXPECT_EQ(box->Thumb->texture, red->UIRT);
    EXPECT_TRUE(box->Thumb->Owner()->ActiveInHierarchy());
}

} // namespace QvTest
