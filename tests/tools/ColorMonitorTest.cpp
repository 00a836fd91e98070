// The colour monitor over the preview while a colour prop's row is open: the histogram counts
// the layer's thumbnail on the GPU, a click hides the scopes until the row opens again.
#include "ToolFixture.h"

#include "engine/gpu/ComputeBuffer.h"
#include "engine/gpu/RenderTexture.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PList.h"
#include "model/params/GroupParam.h"
#include "ops/DataUpdater.h"
#include "props/colour/DataColorCurve.h"
#include "render/GBK.h"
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

// The scopes follow what the layer shows once its thumbnail is drawn again: after an edit's
// redraw (which leaves the thumbnail for later) and after its undo.
TEST_F(ColorMonitor, ScopesFollowAnEditAndItsUndo) {
    NodePtr layer = Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon);
    auto curves = std::make_shared<Quorvel::Data::DataColorCurve>(nullptr);
    layer->Props->push_back(curves);
    curves->OnFixRef(layer.get());
    Add(layer);
    ASSERT_NE(OpenRow(layer), nullptr);
    auto* monitor = View()->ColorMonitor;
    ASSERT_TRUE(monitor->IsOn());
    ui->Step(4);
    View()->RefreshTool(-1);

    // The histogram of the layer's thumbnail as it is now.
    const auto thumbnailBins = [&] {
        auto buffer = Engine::ComputeBuffer::Create(256, 16);
        auto target = Engine::RenderTexture::Create(200, 100);
        EXPECT_TRUE(Quorvel::GPU::GBK::Instance().RenderHistogram(layer->UIRT, target, buffer, nullptr));
        return buffer->GetData<std::uint32_t>();
    };
    const auto shownBins = [&] { return monitor->HistogramBuffer()->GetData<std::uint32_t>(); };
    const auto before = shownBins();
    ASSERT_EQ(before, thumbnailBins());

    // The curve's top end pulled down to black: every level of the picture changes.
    auto points = curves->Get<Quorvel::Data::PList>("_colorcurve_points");
    ASSERT_TRUE(points);
    auto top = std::dynamic_pointer_cast<Quorvel::Data::PVector2>(points->List.back());
    ASSERT_TRUE(top);
    auto& updater = Quorvel::Ops::DataUpdater::Main();
    updater.BeginParam(top, true);
    updater.UpdateParam([top] { top->Set(glm::vec2(1.0f, 0.0f), true); });
    View()->RefreshTool(-1);
    updater.EndParam(true);
    RunOps();
    ui->Step(8);
    EXPECT_NE(thumbnailBins(), before) << "the thumbnail shows the edit";
    EXPECT_EQ(shownBins(), thumbnailBins()) << "the scopes show the edited picture";

    Undo();
    ui->Step(8);
    EXPECT_EQ(thumbnailBins(), before) << "the thumbnail shows the picture before the edit";
    EXPECT_EQ(shownBins(), before) << "the scopes follow the undo";
}

} // namespace QvTest
