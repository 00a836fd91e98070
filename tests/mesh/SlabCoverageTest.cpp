// A layer given a 3D prop keeps its place and size: the slab, or the still whole shards, seen by
// the default 3D camera covers the pixels the flat layer covered, until the prop's motion moves it.
#include "draw/DrawFixture.h"
#include "support/ScratchDataFolder.h"

#include "engine/ui/PngFile.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PFloat.h"
#include "props/mesh/DataExtruder.h"
#include "props/mesh/DataFracture.h"
#include "props/mesh/DataShatter.h"
#include "props/shapes/DataShape.h"
#include "props/shapes/DataShape2.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

using namespace QvTest;
using Quorvel::Data::NData;
using Quorvel::Data::PFloat;
using Quorvel::Logic::NodeShape;

namespace {

// The preview size here: half the project's.
constexpr int kWide = 192;
constexpr int kHigh = 108;

struct Coverage {
    int lit = 0;
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};

int Brightness(const std::vector<int>& p) { return std::max({p[0], p[1], p[2]}); }

// Pixels at least half as bright as the picture's brightest (an edge is where the picture's
// soft border crosses half its level, whatever the shading of the surface), and their box.
Coverage Lit(const std::vector<std::uint8_t>& rgba) {
    int peak = 0;
    for (int y = 0; y < kHigh; ++y)
        for (int x = 0; x < kWide; ++x) peak = std::max(peak, Brightness(PixelAt(rgba, kWide, x, y)));
    Coverage c;
    for (int y = 0; y < kHigh; ++y)
        for (int x = 0; x < kWide; ++x) {
            if (peak == 0 || 2 * Brightness(PixelAt(rgba, kWide, x, y)) < peak) continue;
            ++c.lit;
            c.x0 = std::min(c.x0, x);
            c.y0 = std::min(c.y0, y);
            c.x1 = std::max(c.x1, x);
            c.y1 = std::max(c.y1, y);
        }
    return c;
}

struct Case {
    const char* name;
    std::function<std::shared_ptr<NData>(Node&)> make;
    const char* motion; // the prop's own motion, and a value of it that moves the layer
    float moved;
};

const Case kCases[] = {
    {"extrude", [](Node& n) { return std::make_shared<Quorvel::Data::DataExtruder>(&n); }, nullptr, 0.0f},
    {"shatter", [](Node& n) { return std::make_shared<Quorvel::Data::DataShatter>(&n); }, "_evolution", 2.0f},
    {"fracture", [](Node& n) { return std::make_shared<Quorvel::Data::DataFracture>(&n); }, "_evolution", 3.0f},
};

// The layer kinds whose opaque pixels make the slab: a rectangle shape, and a disc of the vector
// shape layer (drawn by its own view until a 3D prop takes its place).
struct Kind {
    const char* name;
    std::function<std::shared_ptr<Node>()> make;
};

const Kind kKinds[] = {
    {"shape",
     [] {
         auto layer = Node::New<NodeShape>(NodeShape::EType::Polygon);
         layer->GetProp<Quorvel::Data::DataShape>()->GetParam("_shape_type")->Set(1.0f, false); // rectangle
         return std::shared_ptr<Node>(layer);
     }},
    {"vector",
     [] {
         auto layer = Node::New<Quorvel::Logic::NodeShape2>(NodeShape::EType::Polygon);
         layer->GetProp<Quorvel::Data::DataShape2>()->GetParam("_radius")->Set(0.2f, false);
         return std::shared_ptr<Node>(layer);
     }},
};

class SlabCoverage : public DrawTest, public testing::WithParamInterface<std::tuple<Kind, Case>> {};

} // namespace

TEST_P(SlabCoverage, ALayerWithA3DPropCoversThePixelsItCoveredFlat) {
    const Kind& kind = std::get<0>(GetParam());
    const Case& k = std::get<1>(GetParam());
    {
        SetResolution(2 * kWide, 2 * kHigh); // large enough that the soft edges are a thin border
        auto layer = kind.make();
        layer->Name = "Layer";
        root->AddChild(layer);
        Prepare();
        root->Draw(1.0f, false);
        const auto flatPicture = Output();
        const Coverage flat = Lit(flatPicture);
        ASSERT_GT(flat.lit, kWide * kHigh / 20) << "the shape shows";
        ASSERT_LT(flat.lit, kWide * kHigh / 2) << "and leaves the edges of the picture black";

        auto prop = k.make(*layer);
        layer->Props->push_back(prop);
        prop->OnAddedOrRemoved(true);
        ASSERT_TRUE(layer->Is3DPipeline());
        root->Draw(1.0f, false);
        const auto slabPicture = Output();
        Engine::UI::WritePngFile(ScratchFile(std::string("coverage_") + kind.name + "_" + k.name + ".png").string(),
                                 kWide, kHigh, slabPicture);
        const Coverage slab = Lit(slabPicture);
        EXPECT_NEAR(slab.lit, flat.lit, flat.lit * 0.15) << "about as many pixels";
        EXPECT_LE(std::abs(slab.x0 - flat.x0), 2);
        EXPECT_LE(std::abs(slab.x1 - flat.x1), 2);
        EXPECT_LE(std::abs(slab.y0 - flat.y0), 2);
        EXPECT_LE(std::abs(slab.y1 - flat.y1), 2);

        if (k.motion) {
            prop->GetParam(k.motion)->Set(k.moved, false);
            root->Draw(1.0f, false);
            const auto moved = Output();
            int changed = 0;
            for (int y = 0; y < kHigh; ++y)
                for (int x = 0; x < kWide; ++x)
                    if (std::abs(PixelAt(moved, kWide, x, y)[0] - PixelAt(slabPicture, kWide, x, y)[0]) > 40) ++changed;
            EXPECT_GT(changed, flat.lit / 10) << "the prop's own motion moves the pieces";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Props, SlabCoverage, testing::Combine(testing::ValuesIn(kKinds), testing::ValuesIn(kCases)),
                         [](const testing::TestParamInfo<std::tuple<Kind, Case>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });
