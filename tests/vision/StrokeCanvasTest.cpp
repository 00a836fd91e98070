// What the three painting props share, each checked the same way: a stroke starts only inside the
// layer's time and ends at the release, a clone owns its strokes and rebuilds the same canvas, a
// reset of the parameters clears the canvas, and the canvas goes with the prop and comes back
// from the strokes.
#include "draw/DrawFixture.h"
#include "ops/OPManager.h"
#include "vision/paint/DataPaint.h"
#include "vision/paint/DataPainter.h"
#include "vision/paint/DataRotoBrush.h"
#include "vision/paint/StrokeLimits.h"

#include <fstream>
#include <iterator>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Quorvel::Data;

namespace {

// How each prop is made, begun and counted.
std::shared_ptr<DataPaint> Make(DataPaint*, Quorvel::Logic::Node* layer) {
    return std::make_shared<DataPaint>(layer, 6.0f);
}
std::shared_ptr<DataLiquify> Make(DataLiquify*, Quorvel::Logic::Node* layer) {
    return std::make_shared<DataLiquify>(layer);
}
std::shared_ptr<DataRotoBrush> Make(DataRotoBrush*, Quorvel::Logic::Node* layer) {
    return std::make_shared<DataRotoBrush>(layer);
}
void Begin(DataPaint& p, float time, float x, float y) { p.BeginPaint(time, x, y, false); }
template <class P>
void Begin(P& p, float time, float x, float y) {
    p.BeginPaint(time, x, y);
}
size_t StrokeCount(const DataPaint& p) {
    size_t n = 0;
    for (const auto& f : p.Frames) n += f->Strokes.size();
    return n;
}
template <class P>
size_t StrokeCount(const P& p) {
    return p.Strokes.size();
}
const PaintPoints& FirstPoints(const DataPaint& p) { return p.Frames.at(0)->Strokes.at(0)->Points; }
template <class P>
const PaintPoints& FirstPoints(const P& p) {
    return p.Strokes.at(0)->Points;
}

DataPaintStroke& FirstStroke(DataPaint& p) { return *p.Frames.at(0)->Strokes.at(0); }
template <class P>
auto& FirstStroke(P& p) {
    return *p.Strokes.at(0);
}

template <class P>
class StrokeCanvasTest : public QvTest::DrawTest {
protected:
    void SetUp() override {
        QvTest::DrawTest::SetUp();
        Quorvel::Ops::OPManager::Main().Reset();
        layer = Fill(root, {0.0f, 0.0f, 1.0f, 1.0f}, "Fill");
        prop = Make(static_cast<P*>(nullptr), layer.get());
        layer->Props->push_back(prop);
        prop->OnAddedOrRemoved(true);
        prop->ResetTexture();
        clear = Texels();
    }
    void TearDown() override {
        Quorvel::Ops::OPManager::Main().Reset();
        prop.reset();
        QvTest::DrawTest::TearDown();
    }
    // A drag from (x0, y) to (x1, y) in canvas 0..1.
    void Stroke(float x0, float x1, float y, float time = 0.0f) {
        Begin(*prop, time, x0, y);
        prop->Paint(x0, y, false);
        prop->Paint(x1, y, true);
        prop->EndPaint();
    }
    std::vector<std::uint8_t> Texels() const { return prop->Canvas().Texels(); }
    // The texels that differ from the cleared canvas's.
    int Marked() const {
        const auto& t = prop->Canvas().Texels();
        int n = 0;
        for (size_t i = 0; i + 3 < t.size(); i += 4)
            n += std::equal(t.begin() + i, t.begin() + i + 4, clear.begin()) ? 0 : 1;
        return n;
    }
    std::shared_ptr<Quorvel::Logic::NodeFill> layer;
    std::shared_ptr<P> prop;
    std::vector<std::uint8_t> clear;
};

using Props = ::testing::Types<DataPaint, DataLiquify, DataRotoBrush>;
TYPED_TEST_SUITE(StrokeCanvasTest, Props);

TYPED_TEST(StrokeCanvasTest, AStrokeStartsInsideTheLayersTimeAndEndsAtTheRelease) {
    Begin(*this->prop, -1.0f, 0.5f, 0.5f); // before the layer's start
    this->prop->Paint(0.5f, 0.5f, false);
    this->prop->EndPaint();
    EXPECT_EQ(StrokeCount(*this->prop), 0u);
    EXPECT_EQ(this->Texels(), this->clear);

    this->Stroke(0.2f, 0.4f, 0.5f);
    ASSERT_EQ(StrokeCount(*this->prop), 1u);
    const size_t points = FirstPoints(*this->prop).size();
    EXPECT_GT(points, 1u);
    const auto painted = this->Texels();
    EXPECT_NE(painted, this->clear);
    this->prop->Paint(0.8f, 0.5f, true); // after the release: no stroke to extend
    EXPECT_EQ(FirstPoints(*this->prop).size(), points);
    EXPECT_EQ(this->Texels(), painted);
}

TYPED_TEST(StrokeCanvasTest, ACloneOwnsItsStrokesAndRebuildsTheSameCanvas) {
    this->Stroke(0.2f, 0.6f, 0.4f);
    auto copy = std::dynamic_pointer_cast<TypeParam>(this->prop->CreateInstanceForClone());
    ASSERT_TRUE(copy);
    ASSERT_EQ(StrokeCount(*copy), 1u);
    EXPECT_NE(FirstPoints(*copy).at(0), FirstPoints(*this->prop).at(0)) << "points of its own";
    copy->OnAddedOrRemoved(true);
    EXPECT_EQ(copy->Canvas().Texels(), this->Texels());
}

TYPED_TEST(StrokeCanvasTest, ResettingTheParametersClearsTheStrokesAndTheCanvas) {
    this->Stroke(0.3f, 0.7f, 0.5f);
    ASSERT_NE(this->Texels(), this->clear);
    this->prop->ResetParameters();
    EXPECT_EQ(StrokeCount(*this->prop), 0u);
    EXPECT_EQ(this->Texels(), this->clear);
}

TYPED_TEST(StrokeCanvasTest, TheCanvasGoesWithThePropAndComesBackFromTheStrokes) {
    this->Stroke(0.3f, 0.7f, 0.5f);
    const auto painted = this->Texels();
    this->prop->OnAddedOrRemoved(false);
    EXPECT_FALSE(this->prop->Canvas().Exists());
    this->prop->OnAddedOrRemoved(true);
    ASSERT_TRUE(this->prop->Canvas().Exists());
    EXPECT_EQ(this->Texels(), painted);
    // A new render size makes the canvas again at that size, from the same strokes.
    this->SetResolution(4 * QvTest::kW, 4 * QvTest::kH);
    this->prop->ResetResolution();
    const int marked = this->Marked();
    EXPECT_EQ(this->prop->Canvas().Width(), 4 * QvTest::kW);
    EXPECT_GT(marked, 0);
}

TYPED_TEST(StrokeCanvasTest, AFileOfHugeDabsReplaysWithinTheBudget) {
    // A file's stroke of 20,000 points of size 1e9: each held to the largest brush, which still
    // dabs most of a large canvas, so only as many points as the replay's budget affords stay.
    this->Stroke(0.3f, 0.7f, 0.5f);
    auto& stroke = FirstStroke(*this->prop);
    stroke.Size = 1e9f;
    stroke.Points.clear();
    for (int i = 0; i < 20000; ++i)
        stroke.Points.push_back(std::make_shared<PaintPoint>(glm::vec2(float(i % 100) / 100.0f - 0.5f, 0.0f)));
    const auto file = QvTest::ScratchFile("strokes.json");
    std::ofstream(file) << Engine::Serial::Serialize(*this->prop);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto read = Engine::Serial::Deserialize<TypeParam>(text, &error);
    ASSERT_TRUE(read) << error;
    read->OnFixRef(this->layer.get());
    const auto& held = FirstStroke(*read);
    const size_t kept = held.Points.size();
    EXPECT_GE(kept, 1u);
    EXPECT_LE(double(kept) * StrokeLimits::DabTexels(held.Size), StrokeLimits::kMaxReplayTexels);
    const size_t before = read->ReplayedDabs();
    read->ResetResolution(); // a replay
    EXPECT_EQ(read->ReplayedDabs() - before, kept) << "each kept point once";
}

} // namespace
