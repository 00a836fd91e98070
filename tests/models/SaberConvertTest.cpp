// Converting a layer to sabers traces its picture: one saber layer per outline (a hole's edge
// too), each a black fill, the stroke along the closed traced path and a screen blend, added
// above the layer and undone and redone as one step; the stroke glows along the outline.
#include "draw/DrawFixture.h"
#include "engine/ui/PngFile.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PBool.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "ops/OPManager.h"
#include "ops/OPNodeConvert.h"
#include "props/effects/DataEffect.h"
#include "props/models/DataSaber.h"

using namespace QvTest;
using Quorvel::Logic::NodeSaber;
using Quorvel::Ops::EConvertType;
using Quorvel::Ops::OPManager;
using Quorvel::Ops::OPNodeConvert;

namespace {
std::vector<std::shared_ptr<NodeSaber>> Sabers(const NodeGroup& root) {
    std::vector<std::shared_ptr<NodeSaber>> out;
    for (const auto& c : root.Children())
        if (auto s = std::dynamic_pointer_cast<NodeSaber>(c)) out.push_back(s);
    return out;
}

// The bounds of a path's anchors, in its own units (one across the picture's width).
std::pair<glm::vec2, glm::vec2> Bounds(const Quorvel::Data::PPath& path) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < path.P0s->Count(); ++i) {
        const glm::vec2 p = path.P0s->Get<Quorvel::Data::PVector2>(i)->OriVec2();
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo, hi};
}
} // namespace

class SaberConvert : public DrawTest {};

TEST_F(SaberConvert, EachOutlineBecomesASaberLayerUndoneInOneStep) {
    auto square = Fill(root, glm::vec4(1.0f), "Square");
    Place(*square, {0.25f, 0.75f}, {0.5f, 0.5f}); // x 0..0.5, y 0.5..1 of the canvas
    Prepare();
    root->Draw(1.0f, false);

    auto& ops = OPManager::Main();
    ops.Enqueue(std::make_shared<OPNodeConvert>(square, EConvertType::Saber));
    ops.RunAll();
    auto sabers = Sabers(*root);
    ASSERT_EQ(sabers.size(), 1u) << "the conversion was cancelled";
    EXPECT_EQ(root->Children()[0], square);
    auto layer = sabers[0];
    // Fill, stroke, ..., screen blend; the stroke is the selected prop and the layer's Data.
    const auto& props = *layer->Props;
    ASSERT_GE(props.size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<Quorvel::Data::DataEffect>(props[0]));
    auto saber = std::dynamic_pointer_cast<Quorvel::Data::DataSaber>(props[1]);
    ASSERT_TRUE(saber);
    EXPECT_EQ(layer->Data, saber);
    EXPECT_EQ(layer->SelectedPropId, 1);
    auto blend = std::dynamic_pointer_cast<Quorvel::Data::DataBlend>(props.back());
    ASSERT_TRUE(blend);
    EXPECT_EQ(blend->Get<Quorvel::Data::PEnum>("_blend_mode")->GetEnumStr(), "_Screen");
    auto version = saber->Get<Quorvel::Data::PFloat>("_new_version");
    ASSERT_TRUE(version);
    EXPECT_FLOAT_EQ(version->Eval(), 1.0f);
    EXPECT_TRUE(version->HideInUI);
    EXPECT_FALSE(saber->Get<Quorvel::Data::PBool>("_distortion_layer1/_enable_distortion1")->Boolean());

    // The closed path runs round the square: x -0.5..0 across the width, y 0..0.28 (9/16 / 2).
    auto path = saber->Get<Quorvel::Data::PPath>("_shape_path");
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->Closed->Boolean());
    ASSERT_GE(path->P0s->Count(), 4u);
    EXPECT_EQ(path->P0s->List.front()->Prop, saber.get()) << "the points belong to the stroke";
    const auto [lo, hi] = Bounds(*path);
    const float px = 2.0f / kW;
    EXPECT_NEAR(lo.x, -0.5f, px);
    EXPECT_NEAR(hi.x, 0.0f, px);
    EXPECT_NEAR(lo.y, 0.0f, px);
    EXPECT_NEAR(hi.y, 0.5f * kH / kW, px);

    ops.Undo();
    ops.RunAll();
    EXPECT_TRUE(Sabers(*root).empty());
    ops.Redo();
    ops.RunAll();
    ASSERT_EQ(Sabers(*root).size(), 1u);
    EXPECT_EQ(Sabers(*root)[0], layer) << "redo brings back the same layer";
    ops.ClearUndoStack();
    ops.ClearRedoStack();
}

TEST_F(SaberConvert, AHoleGetsAStrokeOfItsOwnAndAnEmptyPictureNone) {
    // A frame of four bars round a clear middle: two outlines, outer and inner.
    auto group = Group(root, "G");
    const struct {
        glm::vec2 pos, scale;
    } bars[] = {{{0.5f, 0.25f}, {0.6f, 0.1f}},
                {{0.5f, 0.75f}, {0.6f, 0.1f}},
                {{0.25f, 0.5f}, {0.1f, 0.6f}},
                {{0.75f, 0.5f}, {0.1f, 0.6f}}};
    for (const auto& b : bars) Place(*Fill(group, glm::vec4(1.0f), "Bar"), b.pos, b.scale);
    auto empty = Fill(root, glm::vec4(0.0f), "Empty");
    Prepare();
    root->Draw(1.0f, false);

    auto& ops = OPManager::Main();
    ops.Enqueue(std::make_shared<OPNodeConvert>(empty, EConvertType::Saber));
    ops.RunAll();
    EXPECT_TRUE(Sabers(*root).empty()) << "nothing to trace: cancelled";
    ops.Enqueue(std::make_shared<OPNodeConvert>(group, EConvertType::Saber));
    ops.RunAll();
    EXPECT_EQ(Sabers(*root).size(), 2u) << "the frame's outer edge and its hole's";
    ops.ClearUndoStack();
    ops.ClearRedoStack();
}

TEST_F(SaberConvert, TheStrokeGlowsAlongTheOutlineOverBlack) {
    SetResolution(512, 288); // drawn at 256 x 144
    auto square = Fill(root, glm::vec4(1.0f), "Square");
    Place(*square, {0.5f, 0.5f}, {0.5f, 0.5f});
    Prepare();
    root->Draw(1.0f, false);
    auto& ops = OPManager::Main();
    ops.Enqueue(std::make_shared<OPNodeConvert>(square, EConvertType::Saber));
    ops.RunAll();
    auto sabers = Sabers(*root);
    ASSERT_EQ(sabers.size(), 1u);
    Prepare();
    root->Draw(1.0f, false);
    ASSERT_TRUE(sabers[0]->RT);
    const auto picture = sabers[0]->RT->ReadRGBA8();
    const int w = sabers[0]->RT->Width(), h = sabers[0]->RT->Height();
    ASSERT_EQ(w, 256);
    Engine::UI::WritePngFile(testing::TempDir() + "saber_square.png", w, h, picture);
    const auto at = [&](float u, float v) { return QvTest::PixelAt(picture, w, int(u * w), int(v * h)); };
    // On the square's left edge (x 0.25) the blue stroke shines; inside and far outside it is dark.
    const auto edge = at(0.25f, 0.5f), inside = at(0.5f, 0.5f), outside = at(0.02f, 0.05f);
    EXPECT_GT(edge[2], 120);
    EXPECT_GT(edge[2], edge[0]) << "the electric blue";
    EXPECT_LT(inside[2], edge[2] / 2);
    EXPECT_LT(outside[2], edge[2] / 2);
    EXPECT_EQ(outside[3], 255) << "over the black fill";
    ops.ClearUndoStack();
    ops.ClearRedoStack();
}

TEST_F(SaberConvert, ANewSaberLayerHasAnEmptyOpenPathToDraw) {
    // Made as the new-layer menu makes it: through the reader's constructor.
    auto layer = Node::New<NodeSaber>();
    ASSERT_TRUE(layer->Props);
    EXPECT_TRUE(layer->ChildList);
    root->AddChild(layer);
    auto saber = std::dynamic_pointer_cast<Quorvel::Data::DataSaber>(layer->Data);
    ASSERT_TRUE(saber);
    EXPECT_EQ((*layer->Props)[1], saber);
    auto path = saber->Get<Quorvel::Data::PPath>("_shape_path");
    EXPECT_EQ(path->P0s->Count(), 0u);
    EXPECT_FALSE(path->Closed->Boolean());
    EXPECT_TRUE(saber->Get<Quorvel::Data::PBool>("_distortion_layer1/_enable_distortion1")->Boolean());
    EXPECT_TRUE(saber->GetParam("_new_version"));
}
