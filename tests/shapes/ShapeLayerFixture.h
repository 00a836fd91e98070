/*
 * Turns an RGBA8 read-back into a thresholded alpha picture with bounds, and runs the steps that
 * produce that read-back. SetUp brings up services, render manager, project and layer in that
 * order; a test then edits params on the shared `shape`, and Draw records the generator's result
 * into a target whose bytes go to Measure. The two size constants tie project, viewport, targets
 * and pixel indexing together, so they have to change as one. TearDown lets go of the prop and
 * layer while the render manager still runs.
 */
#pragma once
// Shape-prop tests: a shape layer (with its shape prop) in a 128 x 64 project whose editor viewport
// has the same aspect, the headless GL context and a started render manager; the shape drawn
// through the shape generator is read back, and its coverage measured.
#include "ShapesFixture.h"
#include "model/ProjectConfig.h"
#include "core/StringTable/StringTable.h"
#include "gpu/GpuTestContext.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "props/shapes/DataShape.h"
#include "props/shapes/ShapeGenerator.h"
#include "render/RenderManager.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace QvTest {

// Measure and Coverage index by these constants, not by a size carried with the pixels, so a
// picture of another size cannot be measured here.
constexpr int kShapeW = 128;
constexpr int kShapeH = 64;

// Pixels with alpha above half, and their bounds.
struct Coverage {
    int count = 0;
    // The bounds start inverted so that the first covered pixel sets them. With count 0 they stay
    // at 128/-1 and 64/-1, and a centre taken from them means nothing.
    int minX = kShapeW, maxX = -1, minY = kShapeH, maxY = -1;
    std::vector<std::uint8_t> alpha;
    // No range check: x = 128 would read the first pixel of the next row. (10, 32) is entry 32 *
    // 128 + 10 = 4106.
    bool At(int x, int y) const { return alpha[static_cast<size_t>(y) * kShapeW + x] > 127; }
    // Counts pixels that lie on different sides of the threshold: 100 against 127 is no
    // difference, 127 against 128 is one. The loop runs over this picture's size, so `o` must hold
    // at least as many pixels.
    int Differences(const Coverage& o) const {
        int n = 0;
        for (size_t i = 0; i < alpha.size(); ++i) n += (alpha[i] > 127) != (o.alpha[i] > 127);
        return n;
    }
};

inline Coverage Measure(const std::vector<std::uint8_t>& rgba) {
    Coverage c;
    c.alpha.resize(static_cast<size_t>(kShapeW) * kShapeH);
    for (int y = 0; y < kShapeH; ++y)
        for (int x = 0; x < kShapeW; ++x) {
            // Four bytes a pixel, alpha last.
            const std::uint8_t a = rgba[(static_cast<size_t>(y) * kShapeW + x) * 4 + 3];
            c.alpha[static_cast<size_t>(y) * kShapeW + x] = a;
            // The alpha is stored before this skip, so At and Differences also see the uncovered
            // pixels.
            if (a <= 127) continue;
            ++c.count;
            c.minX = std::min(c.minX, x);
            c.maxX = std::max(c.maxX, x);
            c.minY = std::min(c.minY, y);
            c.maxY = std::max(c.maxY, y);
        }
    return c;
}

class ShapeLayerTest : public QvTest::GpuTest {
protected:
    static void SetUpTestSuite() { QvTest::UseEnglishStrings(); }
    void SetUp() override {
        QvTest::GpuTest::SetUp();
        Quorvel::Logic::NodeServices::Reset();
        Quorvel::Logic::NodeServices::Get().ViewportSize = [] { return glm::vec2(kShapeW, kShapeH); };
        Quorvel::Renderer::RenderManager::Start();
        project.Set(kShapeW, kShapeH);
        // The size is asked of the project configuration at each call, so a later project.Set is
        // seen without registering again.
        Quorvel::Renderer::RenderManager::SetRenderSizeSource(
            [](int& w, int& h) { Quorvel::ProjectConfig::Instance().GetRes(w, h, false); });
        layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon);
        project.root->AddChild(layer);
        shape = std::dynamic_pointer_cast<Quorvel::Data::DataShape>(layer->Props->front());
        // A failure here ends SetUp; gtest then skips the test body but still runs TearDown.
        ASSERT_TRUE(shape);
        Float("_shape_blur")->Set(0.0f, false); // crisp edges unless a test asks for the blur
    }
    void TearDown() override {
        shape.reset();
        // The guard covers a layer that was never made or that a test has already released.
        if (layer) layer->Destroy();
        layer.reset();
        Quorvel::Renderer::RenderManager::Stop();
        Quorvel::Renderer::RenderManager::SetRenderSizeSource(nullptr);
        Quorvel::Logic::NodeServices::Reset();
    }

    std::shared_ptr<Quorvel::Data::PFloat> Float(const std::string& key) {
        return shape->Get<Quorvel::Data::PFloat>(key);
    }
    std::shared_ptr<Quorvel::Data::PVector2> Vec2(const std::string& key) {
        return shape->Get<Quorvel::Data::PVector2>(key);
    }
    std::shared_ptr<Quorvel::Data::PBool> Bool(const std::string& key) { return shape->Get<Quorvel::Data::PBool>(key); }
    void SetType(int type) { shape->Get<Quorvel::Data::PEnum>("_shape_type")->Set(static_cast<float>(type), false); }

    // The shape generator's picture of the prop over a transparent source, read back.
    std::vector<std::uint8_t> Draw() {
        using Quorvel::Renderer::RenderManager;
        auto source = QvTest::FilledTarget(kShapeW, kShapeH, {0, 0, 0, 0});
        auto out = RenderManager::CreateRT(kShapeW, kShapeH);
        RenderManager::BeginRender();
        // Begin returns the name of a temporary target, which must be copied to `out` before that
        // name is released.
        const std::string name = Quorvel::Shapes::ShapeGenerator::Begin(*shape, source);
        RenderManager::SharedCommandBuffer->Blit(name, out);
        RenderManager::ReleaseTempRT(name);
        // Taken after the last command and before the frame ends, so the text includes the blit
        // and the release.
        lastRecorded = RenderManager::SharedCommandBuffer->Dump();
        RenderManager::EndRender();
        return out->ReadRGBA8();
    }
    Coverage DrawCoverage() { return Measure(Draw()); }

    ProjectSize project;
    std::shared_ptr<Quorvel::Logic::NodeShape> layer;
    std::shared_ptr<Quorvel::Data::DataShape> shape;
    std::string lastRecorded;
};

// The rows every shape prop takes from the shape table, in order, then `own`.
inline std::vector<std::string> ShapeRowsThen(std::initializer_list<const char*> own) {
    // Tests compare the whole vector, so a row that is moved, missing or added fails as surely as
    // a renamed one.
    std::vector<std::string> rows{"_shape_type",           "_shape_path",
                                  "_vector_fill_type",     "_vector_stroke_size",
                                  "_vector_trim_start",    "_vector_trim_end",
                                  "_vector_line_cap",      "_vector_line_join",
                                  "_shape_center",         "_shape_size",
                                  "_shape_rotation",       "_shape_scale",
                                  "_rectangle_roundness",  "_ellipse_arc_range",
                                  "_ellipse_inner_cutout", "_radius",
                                  "_inner_radius",         "_sides",
                                  "_shape_blur",           "_invert"};
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

} // namespace QvTest
