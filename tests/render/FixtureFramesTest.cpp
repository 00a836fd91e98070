// Fixture frames: small projects drawn through the real draw cycle, their read-back pictures
// compared byte for byte with checksums taken from the renderer as it was first built
// (render/FixtureSums.h). A failure prints the checksums found, in table form.
#include "draw/DrawFixture.h"
#include "render/FixtureSums.h"
#include "model/OpenProject.h"
#include "medialayer/MediaLayerFixture.h"

#include "model/nodes/draw/NodeAdjustment.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "props/colour/DataColorGrading.h"
#include "props/effects/DataEffect.h"
#include "props/shapes/DataInnerMask.h"
#include "props/shapes/DataShape.h"
#include "props/shapes/DataShapeMask.h"

#include <functional>
#include <map>

using namespace QvTest;
using Quorvel::Logic::NodeShape;

namespace {

// The checksums of the pictures as first built (64 x 36 preview of a 128 x 72 project).
const std::map<std::string, Sums>& Expected() {
    // Built on the first call and kept for the run. The included file supplies the rows, in the
    // form that Sums::Line prints.
    static const std::map<std::string, Sums> sums = {
#include "FixtureFrameSums.inc"
    };
    return sums;
}

// Each test builds its layers under `root` and then calls Check, which may happen several times in
// one test. Layers stay in the tree between calls, so a later picture also contains the earlier
// layers unless the test hides them or starts the project afresh.
class FixtureFrames : public DrawTest {
protected:
    // Draws the project at `t` in the editor and during an export and checks the checksums under `name`.
    void Check(const std::string& name, float t = 1.0f) {
        Prepare();
        // Draws twice, first with IsExporting false and then true, so one name covers three sums:
        // the editor's output target, the root in the editor and the root during an export.
        const Sums got = DrawSums(*root, t);
        auto it = Expected().find(name);
        // A name without a row is compared with all-zero sums, so a new fixture fails and prints
        // the row it needs.
        const Sums want = it == Expected().end() ? Sums{} : it->second;
        EXPECT_TRUE(got == want) << "fixture \"" << name << "\" changed; found:\n" << got.Line(name);
    }

    // A backdrop of three overlapping, partly transparent fills that every blend case draws over.
    void Backdrop() {
        // The order of these calls is part of the fixture, because overlapping fills give another
        // picture when stacked differently. A change here alters the sums of every test that calls
        // Backdrop.
        Place(*Fill(root, {0.9f, 0.3f, 0.1f, 1.0f}, "Back"), {0.5f, 0.5f}, {1.0f, 1.0f});
        Place(*Fill(root, {0.1f, 0.4f, 0.8f, 0.7f}, "Cool"), {0.3f, 0.4f}, {0.5f, 0.6f}, 0.8f, 20.0f);
        Place(*Fill(root, {0.2f, 0.9f, 0.3f, 1.0f}, "Green"), {0.7f, 0.6f}, {0.4f, 0.5f}, 0.5f, -35.0f);
    }

    // Adds a rectangle layer under `parent`. It relies on a new polygon layer already having its
    // DataShape as the first property, and changes that one instead of adding another.
    std::shared_ptr<NodeShape> Shape(const std::shared_ptr<Node>& parent, const glm::vec4& color, glm::vec2 size) {
        auto layer = Node::New<NodeShape>(NodeShape::EType::Polygon);
        layer->Name = "Shape";
        parent->AddChild(layer);
        auto shape = std::dynamic_pointer_cast<Quorvel::Data::DataShape>(layer->Props->front());
        shape->Get<Quorvel::Data::PEnum>("_shape_type")->Set(1.0f, false); // rectangle
        shape->Get<Quorvel::Data::PVector2>("_shape_size")->Set(size, false);
        shape->Get<Quorvel::Data::PColor>("_fill_color")->Color = Quorvel::Data::Color(color.r, color.g, color.b,
                                                                                       color.a);
        return layer;
    }
};

} // namespace

TEST_F(FixtureFrames, Fills) {
    // The values follow from i: the last fill, i = 4, has colour (0.8, 0.4, 0.5, 1) at (0.73,
    // 0.57) with a final argument of 52. Only i = 3 has an alpha below 1, and the odd ones are
    // placed with 0.6 instead of 1.
    for (int i = 0; i < 5; ++i) {
        auto f = Fill(root, {0.2f * i, 1.0f - 0.15f * i, 0.5f, i == 3 ? 0.6f : 1.0f}, "Fill" + std::to_string(i));
        Place(*f, {0.25f + 0.12f * i, 0.45f + 0.03f * i}, {0.5f, 0.55f}, i % 2 ? 0.6f : 1.0f, 13.0f * i);
    }
    Check("fills");
}

TEST_F(FixtureFrames, Groups) {
    Place(*Fill(root, {0.1f, 0.1f, 0.6f, 1.0f}, "Base"), {0.5f, 0.5f}, {0.9f, 0.8f});
    auto outer = Group(root, "Outer");
    Place(*Fill(outer, {0.9f, 0.8f, 0.1f, 1.0f}, "A"), {0.4f, 0.5f}, {0.4f, 0.4f}, 1.0f, 30.0f);
    // A group within a group: `inner` has its own blend while its parent `outer` has its own
    // placement, so the picture depends on how the two combine.
    auto inner = Group(outer, "Inner");
    Place(*Fill(inner, {0.8f, 0.1f, 0.5f, 0.8f}, "B"), {0.6f, 0.55f}, {0.3f, 0.5f}, 0.7f, -10.0f);
    Place(*Fill(inner, {0.1f, 0.9f, 0.9f, 1.0f}, "C"), {0.5f, 0.3f}, {0.2f, 0.2f}, 1.0f, 45.0f);
    Place(*outer, {0.55f, 0.45f}, {0.8f, 0.9f}, 0.75f, 15.0f); // the group's own placement
    AddBlend(*inner, 3, 0.9f);
    // A group without children goes through the same draw, so the sums also cover that case.
    auto empty = Group(root, "Empty");
    (void)empty;
    Check("groups");
}

TEST_F(FixtureFrames, EveryBlendMode) {
    for (int mode = 0; mode < 27; ++mode) {
        SCOPED_TRACE(mode);
        // gtest has already run SetUp once and will run TearDown once more at the end, so calling
        // them in this order keeps the calls paired. Each mode thus starts from a fresh project
        // and does not draw over the fills of the modes before it.
        TearDown();
        SetUp();
        Backdrop();
        // The alpha of 0.85 lets the sums cover the mixing with the backdrop as well as the mode's
        // own formula.
        auto top = Fill(root, {0.7f, 0.5f, 0.95f, 0.85f}, "Top");
        Place(*top, {0.45f, 0.5f}, {0.7f, 0.6f}, 0.9f, 25.0f);
        AddBlend(*top, mode, 0.8f);
        Check("blend" + std::to_string(mode));
    }
}

TEST_F(FixtureFrames, ShapesAndMasks) {
    Backdrop();
    auto shape = Shape(root, {1.0f, 0.2f, 0.2f, 1.0f}, {0.5f, 0.4f});
    Place(*shape, {0.6f, 0.4f}, {0.8f, 0.8f}, 0.9f, 20.0f);
    // Checked before the masked layers are added; the "masks" picture below still contains this
    // shape.
    Check("shape");

    // A fill cut to a rectangle by a shape mask, and an inverted effect inside an inner mask.
    auto masked = Fill(root, {0.3f, 0.2f, 0.9f, 1.0f}, "Masked");
    // Both masks start from these points, and each is then switched to the rectangle type that
    // Shape() uses, with its own size.
    const auto points = NodeShape::InitialPoints(0.25f);
    const std::vector<glm::vec2> pts(points.begin(), points.end());
    auto mask = std::make_shared<Quorvel::Data::DataShapeMask>(masked.get(), pts);
    mask->Get<Quorvel::Data::PEnum>("_shape_type")->Set(1.0f, false);
    mask->Get<Quorvel::Data::PVector2>("_shape_size")->Set(glm::vec2(0.4f, 0.5f), false);
    masked->Props->push_back(mask);
    // Called after the push, so the mask is already in the layer's list when it is told that it
    // was added.
    mask->OnAddedOrRemoved(true);
    Place(*masked, {0.4f, 0.55f}, {0.9f, 0.9f}, 1.0f, -15.0f);
    auto inverted = Fill(root, {0.9f, 0.9f, 0.2f, 1.0f}, "Inverted");
    auto invert = std::make_shared<Quorvel::Data::DataEffect>("_Effect/_AssetStore/_Stylize/_Invert", inverted.get());
    auto inner = std::make_shared<Quorvel::Data::DataInnerMask>(inverted.get(), pts);
    inner->Get<Quorvel::Data::PEnum>("_shape_type")->Set(1.0f, false);
    inner->Get<Quorvel::Data::PVector2>("_shape_size")->Set(glm::vec2(0.5f, 0.3f), false);
    // This mask is attached to the effect and enabled through UseMask, whereas the shape mask
    // above goes into the layer's own list.
    invert->SetMask(inner);
    invert->UseMask = true;
    inverted->Props->push_back(invert);
    Place(*inverted, {0.6f, 0.6f}, {0.5f, 0.5f}, 0.8f, 10.0f);
    Check("masks");
}

TEST_F(FixtureFrames, AdjustmentAndColourGrade) {
    Backdrop();
    auto graded = Fill(root, {0.8f, 0.5f, 0.2f, 1.0f}, "Graded");
    auto grade = std::make_shared<Quorvel::Data::DataColorGrading>(graded.get());
    grade->Get<Quorvel::Data::PFloat>("_tone/_saturation")->Set(-60.0f, false);
    graded->Props->push_back(grade);
    grade->OnAddedOrRemoved(true);
    Place(*graded, {0.5f, 0.5f}, {0.4f, 0.4f}, 1.0f, 5.0f);
    auto adj = Node::New<Quorvel::Logic::NodeAdjustment>("x");
    adj->Name = "Adjust";
    root->AddChild(adj);
    // The adjustment is the last child of the root and carries the invert effect that
    // ShapesAndMasks confines to an inner mask, here with no mask set.
    adj->Props->push_back(
        std::make_shared<Quorvel::Data::DataEffect>("_Effect/_AssetStore/_Stylize/_Invert", adj.get()));
    Check("adjustment");
}

TEST_F(FixtureFrames, VideoLayer) {
    // Comes before the first video layer is made.
    Quorvel::Logic::MediaLayers::Install();
    QvTest::TempDir dir;
    const std::string clip = QvTest::GreyClip(dir, "30");
    // An empty path means there is no clip to draw, so the test is skipped and not failed on a
    // machine without a working ffmpeg.
    if (clip.empty()) GTEST_SKIP() << "ffmpeg could not make the clip";
    Backdrop();
    auto v = QvTest::VideoLayer(*root, clip);
    ASSERT_TRUE(v);
    Place(*v, {0.45f, 0.5f}, {0.6f, 0.6f}, 0.9f, 12.0f); // a turned video: drawn through its transform
    auto still = QvTest::VideoLayer(*root, clip);
    ASSERT_TRUE(still); // a plain one: drawn straight from its media
    Place(*still, {0.5f, 0.5f}, {1.0f, 1.0f}, 1.0f, 0.0f);
    AddBlend(*still, 8, 0.5f);
    for (float t : {0.2f, 0.5f}) {
        // Fetching may still be under way when the call returns, so the loop waits for both layers
        // before it refreshes the textures and draws. Without the wait the sums could be taken
        // from a picture that lacks the frame for t. The rows are named video2 and video5, from t
        // * 10.
        v->Fetch(t);
        still->Fetch(t);
        ASSERT_TRUE(QvTest::WaitFor([&] { return !v->IsLoading() && !still->IsLoading(); }));
        root->RefreshNativeTex(t);
        root->OnFetched(t);
        Check("video" + std::to_string(static_cast<int>(t * 10)), t);
    }
}

TEST_F(FixtureFrames, TransformOptions) {
    Backdrop();
    // Motion blur along a keyed path, a clamped and a mirrored border, and the legacy motion tile.
    auto blurred = Fill(root, {0.9f, 0.9f, 0.9f, 1.0f}, "Blurred");
    Place(*blurred, {0.5f, 0.5f}, {0.1f, 0.5f}, 1.0f, 10.0f);
    // The keys run from 0 at time 0 to 1 at time 2, and Check draws at its default time of 1, so
    // the fill is caught between them, in motion.
    auto* x = blurred->Transform()->Pos()->X();
    x->ForceAddKeyFrame(0.0f)->SetY(0.0f);
    x->ForceAddKeyFrame(2.0f)->SetY(1.0f);
    blurred->Transform()->GetParam("_more/_motion_blur/_enable")->Set(1.0f, false);
    Check("motion_blur");
    // Hidden once its picture is checked, so that the next one shows its own subject over the same
    // backdrop. The bordered shapes are treated alike.
    blurred->Hided = true;
    for (int border : {1, 2}) {
        auto bordered = Shape(root, {0.2f, 0.3f, 1.0f, 1.0f}, {0.3f, 0.2f});
        // Border 1 is placed at x = 0.6 with 30 as the last argument, border 2 at x = 0.8 with 60.
        Place(*bordered, {0.4f + 0.2f * border, 0.5f}, {0.5f, 0.5f}, 0.7f, 30.0f * border);
        bordered->Transform()->GetParam("_more/_border")->Set(static_cast<float>(border), false);
        Check("border" + std::to_string(border));
        bordered->Hided = true;
    }
    auto tiled = Shape(root, {1.0f, 0.8f, 0.1f, 1.0f}, {0.4f, 0.4f});
    Place(*tiled, {0.5f, 0.5f}, {0.5f, 0.5f}, 1.0f, 15.0f);
    auto t = tiled->Transform();
    // Gives the transform version 2.0.0, under which this picture covers the legacy tile.
    t->OriVersion = Engine::Serial::Version(2, 0, 0);
    t->GetParam("_more/_motion_tile/_enable")->Set(1.0f, false);
    Check("motion_tile");
}
