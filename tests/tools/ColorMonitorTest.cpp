// The colour monitor over the preview while a colour prop's row is open: the histogram counts
// the layer's thumbnail on the GPU, a click hides the scopes until the row opens again.
#include "ToolFixture.h"

#include "engine/gpu/ComputeBuffer.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "props/colour/DataColorCurve.h"
#include "ui/tools/UIColorMonitor.h"

#include <cstdint>
#include <numeric>

namespace QvTest {

class ColorMonitor : public ToolTest {};

TEST_F(ColorMonitor, ScopesCountTheThumbnailAndAClickHidesThemUntilTheRowOpensAgain) {
    NodePtr layer = Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon);
    auto curves = std::make_shared<Quorvel::Data::DataColorCurve>(nullptr);
    layer->Props->push_back(curves);
    curves->OnFixRef(layer.get());
    Add(layer);
    UIPropItem* row = OpenRow(layer);
    ASSERT_NE(row, nullptr);
    auto* monitor = View()->ColorMonitor;
    ASSERT_TRUE(monitor->IsOn());
    ui->Step(4);
    View()->RefreshTool(-1);
    ASSERT_NE(monitor->HistogramBuffer(), nullptr);
    const auto bins = monitor->HistogramBuffer()->GetData<std::uint32_t>();
    ASSERT_EQ(bins.size(), 1024u);
    EXPECT_GT(std::accumulate(bins.begin(), bins.end(), 0ull), 0ull) << "the thumbnail's levels are counted";
    ASSERT_NE(monitor->Histogram(), nullptr);
    EXPECT_EQ(monitor->Histogram()->Width(), 200);
    EXPECT_EQ(monitor->Waveform()->Height(), 64);
    EXPECT_TRUE(ui->SavePng(Shot("colour-monitor.png")));

    ui->Tap(monitor->HistogramImage->Owner()->Parent());
    EXPECT_FALSE(monitor->IsOn()) << "a click hides the scopes";
    View()->RefreshTool(-1);
    EXPECT_FALSE(monitor->IsOn()) << "a refresh does not bring them back";
    row->DoEnter();
    EXPECT_TRUE(monitor->IsOn());
}

} // namespace QvTest
