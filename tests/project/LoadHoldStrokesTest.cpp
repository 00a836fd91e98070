// Brush strokes a project file stores beyond what their brushes allow are held on opening like
// stored values are: the person opening it is told, and the next save writes the held strokes, so
// the notice does not come back.
#include "ReopenFixture.h"

#include "vision/paint/DataPaint.h"
#include "vision/paint/DataPainter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace QvTest;
using Quorvel::OpenProject;
using Quorvel::Data::DataLiquify;
using Quorvel::Data::DataPaint;
using Quorvel::Data::DataPainterStroke;
using Quorvel::Data::DataPaintFrame;
using Quorvel::Data::DataPaintStroke;
using Quorvel::Data::PaintPoint;

namespace {

class LoadHoldStrokes : public ReopenTest {
protected:
    // The layer added last (each case adds its own to the project the case before saved).
    static std::shared_ptr<Node> LastLayer() {
        const auto& children = OpenProject::Current().Root->Children();
        return children.empty() ? nullptr : children.back();
    }
};

TEST_F(LoadHoldStrokes, HeldPaintStrokesAreToldAndSavedOnce) {
    struct Case {
        const char* name;
        bool liquify;
    } cases[] = {{"a frame paint stroke", false}, {"a flow stroke", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = Layer(OpenProject::Current().Root);
        if (c.liquify) {
            auto liquify = std::make_shared<DataLiquify>(layer.get());
            auto stroke = std::make_shared<DataPainterStroke>();
            stroke->Size = 1e9f; // far above any brush: a replay would dab the whole canvas at each point
            stroke->Points.push_back(std::make_shared<PaintPoint>(glm::vec2(0.0f)));
            liquify->Strokes.push_back(stroke);
            layer->Props->push_back(liquify);
        } else {
            auto paint = std::make_shared<DataPaint>(layer.get(), 8.0f);
            auto frame = std::make_shared<DataPaintFrame>();
            auto stroke = std::make_shared<DataPaintStroke>();
            stroke->Size = 1e9f;
            stroke->Points.push_back(std::make_shared<PaintPoint>(glm::vec2(0.0f)));
            frame->Strokes.push_back(stroke);
            paint->Frames.push_back(frame);
            layer->Props->push_back(paint);
        }
        Reopen();
        EXPECT_NE(HeldNotice().find("brush strokes"), std::string::npos) << "the person opening it is told";
        auto read = LastLayer();
        ASSERT_TRUE(read);
        float size = 0.0f;
        if (c.liquify) {
            auto liquify = read->GetProp<DataLiquify>();
            ASSERT_TRUE(liquify && liquify->Strokes.size() == 1u);
            size = liquify->Strokes[0]->Size;
        } else {
            auto paint = read->GetProp<DataPaint>();
            ASSERT_TRUE(paint && paint->FrameCount() == 1 && paint->Frames[0]->Strokes.size() == 1u);
            size = paint->Frames[0]->Strokes[0]->Size;
        }
        EXPECT_LT(size, 1e5f) << "held to the brush";
        EXPECT_GT(size, 0.0f);
        Reopen();
        EXPECT_EQ(HeldNotice(), "") << "the held strokes were saved";
    }
}

TEST_F(LoadHoldStrokes, StrokesWithinTheLimitsOpenWithoutANotice) {
    auto layer = Layer(OpenProject::Current().Root);
    auto paint = std::make_shared<DataPaint>(layer.get(), 8.0f);
    auto frame = std::make_shared<DataPaintFrame>();
    auto stroke = std::make_shared<DataPaintStroke>();
    stroke->Size = 8.0f;
    stroke->Points.push_back(std::make_shared<PaintPoint>(glm::vec2(0.1f, -0.1f)));
    frame->Strokes.push_back(stroke);
    paint->Frames.push_back(frame);
    layer->Props->push_back(paint);
    Reopen();
    EXPECT_EQ(HeldNotice(), "");
}

} // namespace
