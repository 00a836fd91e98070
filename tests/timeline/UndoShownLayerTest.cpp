// After an undo or a redo of an edit that adds layers, every panel shows the same layer: the one
// the context selects, which is still in the project (the property panel, the status bar and the
// viewer all follow it).
#include "TimelineFixture.h"

#include "medialayer/MediaLayerFixture.h"
#include "model/playback/FetchManager.h"
#include "ops/OPNewMedia.h"
#include "ops/OPSceneSplit.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/props/UIPropContainer.h"

#include <fstream>
#include <functional>

namespace QvTest {

using Quorvel::Ops::OPManager;

class UndoShownLayer : public TimelineBase {
protected:
    void SetUp() override {
        TimelineBase::SetUp();
        OpenEditor();
        Rebuild();
    }
    void Run(std::shared_ptr<Quorvel::Ops::OP> op) {
        OPManager::Main().Enqueue(std::move(op));
        Settle(10);
    }
    void Undo() {
        OPManager::Main().Undo();
        Settle(10);
    }
    void Redo() {
        OPManager::Main().Redo();
        Settle(10);
    }
    static bool InProject(const NodePtr& n) { return n && (n == Root() || Root()->ContainsChild(n.get())); }
    static std::string NameOf(const NodePtr& n) { return n ? n->Name : "none"; }

    // The selected layer, the property panel's, the status bar's and the viewer's are `want`; the
    // missing-media notice shows exactly when `want` is a layer whose file cannot be read.
    void ExpectShown(const NodePtr& want, bool broken, const std::string& what) {
        ASSERT_TRUE(InProject(want)) << what;
        EXPECT_EQ(NameOf(Ctx().Node), NameOf(want)) << what << ": the selection";
        EXPECT_EQ(Ctx().Node, want) << what << ": the selection";
        QUI::UIPropContainer* panel = QUI::UIPropContainer::Instance();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->AssetBroken, nullptr);
        EXPECT_EQ(panel->AssetBroken->Owner()->ActiveSelf(), broken) << what << ": the missing-media notice";
        if (!broken) {
            EXPECT_EQ(panel->Node().get(), want.get()) << what << ": the property panel";
        }
        ASSERT_NE(Editor()->Status, nullptr);
        EXPECT_EQ(NameOf(Editor()->Status->ShownNode()), NameOf(want)) << what << ": the status bar";
        // A layer without a readable file has no picture of its own: the viewer keeps the last one.
        if (!broken) {
            EXPECT_EQ(NameOf(Quorvel::OpenProject::Current().FetchMgr->CurNode()), NameOf(want))
                << what << ": the viewer";
        }
    }

    std::string Clip(const std::string& name) {
        const std::string file = media.File(name);
        EXPECT_TRUE(Ffmpeg("-f lavfi -i color=c=lime:s=160x90:r=30:d=2 -pix_fmt yuv420p", file));
        return file;
    }
    std::string Picture(const std::string& name) {
        const std::string file = media.File(name);
        EXPECT_TRUE(Ffmpeg("-f lavfi -i color=c=red:s=160x90 -frames:v 1", file));
        return file;
    }
    // A file named like a video that holds no video.
    std::string Damaged(const std::string& name) {
        const std::string file = media.File(name);
        std::ofstream(file, std::ios::binary) << std::string(4096, '\x17');
        return file;
    }

    NodePtr Import(const std::string& file) {
        Ctx().AddForGroup = Root();
        auto op = std::make_shared<Quorvel::Ops::OPNewMedia>(Quorvel::Logic::EMedia::File);
        op->CapturedPath = file;
        Run(op);
        // The file is copied into the project on a worker before its layer is made.
        for (int i = 0; i < 600 && !OPManager::Main().Idle(); ++i) ui->Step();
        for (int i = 0; i < 300 && Root()->IsLoading(); ++i) ui->Step();
        Settle(10);
        return op->Created().empty() ? nullptr : op->Created().front();
    }

    QvTest::TempDir media;
};

TEST_F(UndoShownLayer, UndoOfAnImportShowsTheGroupAgainAndRedoTheImportedLayer) {
    struct Case {
        const char* what;
        std::function<std::string()> file;
        bool broken;
    };
    const std::vector<Case> cases = {
        {"a video", [&] { return Clip("lime.mp4"); }, false},
        {"a picture", [&] { return Picture("red.png"); }, false},
        {"a damaged video", [&] { return Damaged("damaged.mp4"); }, true},
    };
    for (const Case& c : cases) {
        Rebuild();
        const NodePtr made = Import(c.file());
        ASSERT_NE(made, nullptr) << c.what;
        ExpectShown(made, c.broken, std::string(c.what) + " imported");
        Undo();
        EXPECT_FALSE(InProject(made)) << c.what;
        ExpectShown(Root(), false, std::string(c.what) + " undone");
        Redo();
        ExpectShown(made, c.broken, std::string(c.what) + " redone");
        Undo();
    }
}

TEST_F(UndoShownLayer, UndoOfASceneCutShowsTheCutLayerAndRedoTheLastPiece) {
    const NodePtr video = Import(Clip("lime.mp4"));
    ASSERT_NE(video, nullptr);
    auto cut = std::make_shared<Quorvel::Ops::OPSceneSplit>(video, std::vector<float>{0.5f, 1.2f});
    Run(cut);
    ASSERT_EQ(Root()->Children().size(), 3u);
    const NodePtr last = Ctx().Node;
    ASSERT_NE(last, video) << "the run selects the last piece";
    ExpectShown(last, false, "cut");
    Undo();
    EXPECT_EQ(Root()->Children().size(), 1u);
    ExpectShown(video, false, "cut undone");
    Redo();
    EXPECT_EQ(Root()->Children().size(), 3u);
    ExpectShown(last, false, "cut redone");
}

} // namespace QvTest
