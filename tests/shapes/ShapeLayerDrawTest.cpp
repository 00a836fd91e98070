// A shape layer in a project drawn through the real draw cycle, before and after the project file
// round trip.
#include "support/ProjectTree.h"
#include "draw/DrawFixture.h"

#include "engine/serial/Serializer.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PList.h"
#include "ops/OPNewProp.h"
#include "project/FileManager.h"
#include "props/colour/DataColorGrading.h"
#include "props/effects/DataEffect.h"
#include "props/shapes/DataInnerMask.h"
#include "props/shapes/DataShape.h"
#include "props/shapes/DataShapeMask.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace QvTest;
using Quorvel::Data::DataShape;
using Quorvel::Logic::NodeShape;
namespace fs = std::filesystem;

namespace {

// Relies on the shape being the layer's first prop. A missing or empty list, or a first prop of
// another type, gives null, so callers assert on the result.
std::shared_ptr<DataShape> ShapeOf(const Node& layer) {
    return layer.Props && !layer.Props->empty() ? std::dynamic_pointer_cast<DataShape>(layer.Props->front()) : nullptr;
}

} // namespace

TEST_F(DrawTest, AShapeLayerDrawsItsShapeOverTheLayersBelowAndSurvivesTheProjectFile) {
    // The blue fill is added first and becomes child 0, with the shape layer as child 1 above it.
    // The lookup after loading depends on this order.
    Fill(root, {0, 0, 1, 1}, "Blue");
    auto layer = Node::New<NodeShape>(NodeShape::EType::Polygon);
    layer->Name = "Shape";
    root->AddChild(layer);
    auto shape = ShapeOf(*layer);
    ASSERT_TRUE(shape);
    EXPECT_EQ(layer->SelectedPropId, 0);
    shape->Get<Quorvel::Data::PEnum>("_shape_type")->Set(1.0f, false); // rectangle
    // Half the canvas each way: the centre pixel is inside the rectangle and pixel (2, 2) outside,
    // so these two samples tell shape from background throughout the test.
    shape->Get<Quorvel::Data::PVector2>("_shape_size")->Set(glm::vec2(0.5f, 0.5f), false);
    shape->Get<Quorvel::Data::PColor>("_fill_color")->Color = Quorvel::Data::Color(1, 0, 0, 1);

    Prepare();
    root->Draw(1.0f, false);
    QvTest::ExpectPixelNear(OutPixel(kW / 2, kH / 2), {255, 0, 0, 255}, 2);
    QvTest::ExpectPixelNear(OutPixel(2, 2), {0, 0, 255, 255}, 2);
    // The layer's own picture starts from transparent: outside the shape nothing is drawn.
    EXPECT_EQ(QvTest::PixelAt(layer->RT->ReadRGBA8(), kW, 2, 2)[3], 0);

    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    const fs::path file = fs::temp_directory_path() / ("qv-shape-project-" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read.
    std::ofstream(file) << Engine::Serial::Serialize(*root);
    std::string error;
    auto loaded = Quorvel::Project::FileManager::ReadProjectFile(file, &error);
    // Removed before the assertions, so a failed load leaves no file behind.
    fs::remove(file);
    ASSERT_NE(loaded, nullptr) << error;
    // The loaded tree goes through three steps before it is drawn: references are resolved, the
    // project adopts it, and it replaces the fixture's root so that Prepare and OutPixel see it.
    // From here on, layer and shape still point into the old tree.
    ASSERT_TRUE(loaded->OnFixRef(&error)) << error;
    QvTest::ProjectTree::Adopt(loaded);
    root = loaded;
    auto restored = ShapeOf(*root->Children()[1]);
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->GetVectorGraphics());
    EXPECT_TRUE(restored->PaintData);
    // Compares addresses: the restored prop must share its layer's transform, not hold a separate
    // one with equal values.
    EXPECT_EQ(restored->Transform, root->Children()[1]->Transform().get());
    Prepare();
    root->Draw(1.0f, false);
    QvTest::ExpectPixelNear(OutPixel(kW / 2, kH / 2), {255, 0, 0, 255}, 2);
    QvTest::ExpectPixelNear(OutPixel(2, 2), {0, 0, 255, 255}, 2);

    // Inverted, the shape covers the rest of the canvas instead.
    restored->Get<Quorvel::Data::PBool>("_invert")->Set(1.0f, false);
    // Drawn again without Prepare, so the changed parameter must take effect on the next Draw by
    // itself.
    root->Draw(1.0f, false);
    QvTest::ExpectPixelNear(OutPixel(kW / 2, kH / 2), {0, 0, 255, 255}, 2);
    QvTest::ExpectPixelNear(OutPixel(2, 2), {255, 0, 0, 255}, 2);
}

// Without an editor viewport the model's viewport takes the project's aspect ratio, so a
// rectangle as wide as it is high stays square in a portrait project.
TEST_F(DrawTest, AHalfByHalfRectangleIsSquareInAPortraitProject) {
    // Clears any viewport size supplied from outside, which would otherwise decide the aspect in
    // place of the project.
    Quorvel::Logic::NodeServices::Reset();
    // 72 x 128 is the project size; the output below is expected at half of it, 36 x 64, the
    // fixture's usual size turned on its side.
    SetResolution(2 * kH, 2 * kW); // 9:16
    Fill(root, {0, 0, 1, 1}, "Blue");
    auto layer = Node::New<NodeShape>(NodeShape::EType::Polygon);
    root->AddChild(layer);
    auto shape = ShapeOf(*layer);
    ASSERT_TRUE(shape);
    shape->Get<Quorvel::Data::PEnum>("_shape_type")->Set(1.0f, false); // rectangle
    shape->Get<Quorvel::Data::PVector2>("_shape_size")->Set(glm::vec2(0.5f, 0.5f), false);
    shape->Get<Quorvel::Data::PColor>("_fill_color")->Color = Quorvel::Data::Color(1, 0, 0, 1);
    Prepare();
    root->Draw(1.0f, false);
    const auto out = Output();
    const int w = kH, h = kW;
    ASSERT_EQ(out.size(), static_cast<size_t>(w) * h * 4);
    // The bounds start inside out, so an image without red leaves maxX at -1 and fails the check
    // after the loop.
    int minX = w, maxX = -1, minY = h, maxY = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto px = QvTest::PixelAt(out, w, x, y);
            // Keeps pixels that are mostly red and skips the blue background; blended edge pixels
            // count only when red is at least 128 and blue at most 127.
            if (px[0] < 128 || px[2] > 127) continue;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    ASSERT_GE(maxX, minX) << "the rectangle is drawn";
    // One pixel of difference is allowed because the edges may round differently on each axis.
    EXPECT_NEAR(maxX - minX, maxY - minY, 1) << "width " << maxX - minX + 1 << " height " << maxY - minY + 1;
}

TEST_F(DrawTest, AShapeMaskCutsItsLayerToTheShape) {
    Fill(root, {0, 0, 1, 1}, "Blue");
    auto red = Fill(root, {1, 0, 0, 1}, "Red");
    // The mask's constructor takes a vector, so the points are copied into one. They only seed its
    // point list, as the shape is set to a rectangle below.
    const auto points = NodeShape::InitialPoints(0.25f);
    auto mask = std::make_shared<Quorvel::Data::DataShapeMask>(red.get(),
                                                               std::vector<glm::vec2>(points.begin(), points.end()));
    mask->Get<Quorvel::Data::PEnum>("_shape_type")->Set(1.0f, false);
    mask->Get<Quorvel::Data::PVector2>("_shape_size")->Set(glm::vec2(0.5f, 0.5f), false);
    red->Props->push_back(mask);
    // The prop is put into the list by hand, so the test also makes the call that tells it of its
    // arrival, after the list already holds it.
    mask->OnAddedOrRemoved(true);
    Prepare();
    root->Draw(1.0f, false);
    QvTest::ExpectPixelNear(OutPixel(kW / 2, kH / 2), {255, 0, 0, 255}, 2);
    QvTest::ExpectPixelNear(OutPixel(2, 2), {0, 0, 255, 255}, 2);

    // Inverting swaps the two regions: the centre is cut away and shows the blue layer below,
    // while the corner keeps the red.
    mask->Get<Quorvel::Data::PBool>("_invert")->Set(1.0f, false);
    root->Draw(1.0f, false);
    QvTest::ExpectPixelNear(OutPixel(kW / 2, kH / 2), {0, 0, 255, 255}, 2);
    QvTest::ExpectPixelNear(OutPixel(2, 2), {255, 0, 0, 255}, 2);
}

TEST_F(DrawTest, TheNewPropMenuEntryAddsAShapeMask) {
    auto red = Fill(root, {1, 0, 0, 1}, "Red");
    // Runs the menu operation by its path. The new prop is asked for after Begin, and it must
    // belong to the given layer and come with four polygon points.
    Quorvel::Ops::OPNewProp op(red, Quorvel::Data::DataShapeMask::kMenuPath);
    op.Begin();
    auto made = std::dynamic_pointer_cast<Quorvel::Data::DataShapeMask>(op.Created());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Node, red.get());
    EXPECT_EQ(made->Get<Quorvel::Data::PList>("_shape_poly_points")->Count(), 4u);
}

TEST_F(DrawTest, AnInnerMaskConfinesAnEffectAndAColourGrade) {
    const auto points = NodeShape::InitialPoints(0.25f);
    const std::vector<glm::vec2> pts(points.begin(), points.end());
    // Builds a new mask for each call, so the effect and the grade each get their own, bound to
    // the layer passed in.
    auto maskOf = [&](Node& layer) {
        auto inner = std::make_shared<Quorvel::Data::DataInnerMask>(&layer, pts);
        inner->Get<Quorvel::Data::PEnum>("_shape_type")->Set(1.0f, false);
        inner->Get<Quorvel::Data::PVector2>("_shape_size")->Set(glm::vec2(0.5f, 0.5f), false);
        return inner;
    };

    auto red = Fill(root, {1, 0, 0, 1}, "Red");
    auto invert = std::make_shared<Quorvel::Data::DataEffect>("_Effect/_AssetStore/_Stylize/_Invert", red.get());
    invert->SetMask(maskOf(*red));
    // The mask is both assigned and switched on. Inside it red (255, 0, 0) inverts to cyan (0,
    // 255, 255); outside it the red must come through untouched.
    invert->UseMask = true;
    red->Props->push_back(invert);
    Prepare();
    root->Draw(1.0f, false);
    QvTest::ExpectPixelNear(OutPixel(kW / 2, kH / 2), {0, 255, 255, 255}, 2);
    QvTest::ExpectPixelNear(OutPixel(2, 2), {255, 0, 0, 255}, 2);

    // Hidden so that the grade starts from plain red; otherwise the centre would reach it as cyan.
    invert->Hided = true;
    auto grade = std::make_shared<Quorvel::Data::DataColorGrading>(red.get());
    // Full desaturation makes the channels equal, so the centre is checked for red close to green,
    // which differ by 255 in the untouched red.
    grade->Get<Quorvel::Data::PFloat>("_tone/_saturation")->Set(-100.0f, false);
    grade->SetMask(maskOf(*red));
    grade->UseMask = true;
    red->Props->push_back(grade);
    grade->OnAddedOrRemoved(true);
    root->Draw(1.0f, false);
    const auto centre = OutPixel(kW / 2, kH / 2);
    EXPECT_LE(std::abs(centre[0] - centre[1]), 2) << "grey inside the mask";
    QvTest::ExpectPixelNear(OutPixel(2, 2), {255, 0, 0, 255}, 2);
}
