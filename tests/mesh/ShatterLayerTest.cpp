// A shattered layer read from its project file: every cut count the slider offers, and the ones a
// file may store beyond it, opens, draws and renders an export frame, within the work budget.
#include "draw/DrawFixture.h"

#include "media/export/RootFrameSource.h"
#include "props/mesh/DataShatter.h"
#include "props/mesh/ViewShatterMesh.h"

using namespace QvTest;
using Quorvel::Data::DataShatter;
using Quorvel::Data::PFloat;
using Quorvel::Mesh::ViewShatterMesh;

namespace {

class ShatterLayerTest : public DrawTest {
protected:
    // A blue layer with a shatter whose stored values are `values`, saved and opened again.
    std::shared_ptr<DataShatter> Opened(const std::vector<std::pair<const char*, float>>& values) {
        auto layer = Fill(root, {0, 0, 1, 1}, "A");
        auto s = std::make_shared<DataShatter>(layer.get());
        layer->Props->push_back(s);
        for (const auto& [key, value] : values) s->GetParam(key)->Value = value; // as a file stores it
        Reopen("shatter.qv");
        Prepare();
        auto& read = root->ChildList->front();
        auto opened = read->GetProp<DataShatter>();
        if (opened) opened->OnAddedOrRemoved(true);
        CameraView(4.0f);
        return opened;
    }
    // One frame as an export renders it.
    bool ExportFrame() {
        Quorvel::Logic::RootFrameSource source(root, kW, kH, 30.0, 30);
        bool failed = false, drawn = false;
        for (int tries = 0; tries < 50 && !drawn && !failed; ++tries) drawn = source.RenderFrame(15, 0, failed);
        std::vector<std::uint8_t> frame;
        return drawn && source.ReadFrame(0, frame) && !frame.empty();
    }
    void TearDown() override {
        CameraView(60.0f);
        DrawTest::TearDown();
    }
};

} // namespace

TEST_F(ShatterLayerTest, EveryCutCountOpensDrawsAndExports) {
    struct Case {
        float stored;
        int cuts; // as read
    } cases[] = {{1e5f, 20}, {1e9f, 20}};
    std::vector<Case> all;
    for (int c = 1; c <= 20; ++c) all.push_back({float(c), c});
    all.insert(all.end(), std::begin(cases), std::end(cases));
    for (const auto& c : all) {
        SCOPED_TRACE("cuts stored as " + std::to_string(c.stored));
        auto s = Opened({{"_slash/_cuts", c.stored}, {"_evolution", 2.0f}});
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Get<PFloat>("_slash/_cuts")->Value, float(c.cuts));
        root->Draw(1.0f, false);
        const auto* view = s->View();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Slashes().size(), size_t(c.cuts));
        ASSERT_GE(view->Generations().size(), 2u);
        for (const auto& generation : view->Generations())
            for (const auto& piece : generation)
                for (auto i : piece.Geometry.Triangles) ASSERT_LT(i, piece.Geometry.Vertices.size());
        EXPECT_LE(view->LastWork().BodySteps, ViewShatterMesh::kMaxBodySteps);
        // Pieces of the blue layer are on the picture.
        int blue = 0;
        const auto shown = Output();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) blue += PixelAt(shown, kW, x, y)[2] > 60;
        EXPECT_GT(blue, 10);
        EXPECT_TRUE(ExportFrame());
        root->ChildList->clear();
    }
}

TEST_F(ShatterLayerTest, TheLargestSettingsOpenAndDrawWithinTheBudget) {
    // Every value at the top of its slider, the interval typed far beyond it.
    auto s = Opened({{"_slash/_cuts", 20},
                     {"_slash/_interval", 1e9f},
                     {"_explosion", 1},
                     {"_material/_extrusion", 0.5f},
                     {"_slash/_random_position", 1},
                     {"_physics/_mass", 10},
                     {"_physics/_force", 2},
                     {"_physics/_torque", 3},
                     {"_physics/_spread", 2},
                     {"_evolution", 6}});
    ASSERT_TRUE(s);
    root->Draw(1.0f, false);
    ASSERT_NE(s->View(), nullptr);
    const auto& work = s->View()->LastWork();
    EXPECT_GT(work.Steps, 0);
    EXPECT_LE(work.Steps, 6 * 60 + 2 + 360 + 2);
    EXPECT_LE(work.BodySteps, ViewShatterMesh::kMaxBodySteps);
    EXPECT_TRUE(ExportFrame());
}
