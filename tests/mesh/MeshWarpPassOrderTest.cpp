// Where a mesh warp's pass runs among its layer's passes: right after the pass that makes the
// layer's own picture (the image, the shape), so it bends that picture, and before the transform.
#include "draw/DrawFixture.h"

#include "media/QVAssetImage.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "props/mesh/DataMeshWarp.h"
#include "render/IRenderProperty.h"

#include <functional>

using Quorvel::Data::DataMeshWarp;
using Quorvel::Logic::Node;
using Quorvel::Renderer::ERenderCommand;
using QvTest::DrawTest;

namespace {
std::vector<ERenderCommand> Commands(const std::vector<Node::PropPtr>& props) {
    std::vector<ERenderCommand> out;
    for (const auto& p : props)
        if (auto* rp = dynamic_cast<Quorvel::Renderer::IRenderProperty*>(p.get())) out.push_back(rp->GetCommand());
    return out;
}
} // namespace

TEST_F(DrawTest, AWarpRunsRightAfterTheLayersOwnPicturePass) {
    const struct {
        const char* kind;
        std::function<std::shared_ptr<Node>()> make;
        std::vector<ERenderCommand> withTransform, withoutTransform;
    } cases[] = {
        {"shape",
         [] { return Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon); },
         {ERenderCommand::Shape, ERenderCommand::Mesh, ERenderCommand::Transform2D},
         {ERenderCommand::Shape, ERenderCommand::Mesh}},
        {"second-generation shape",
         [] { return Node::New<Quorvel::Logic::NodeShape2>(Quorvel::Logic::NodeShape::EType::Dummy); },
         {ERenderCommand::Shape2, ERenderCommand::Mesh, ERenderCommand::Transform2D},
         {ERenderCommand::Shape2, ERenderCommand::Mesh}},
        {"image",
         [] {
             auto asset = std::make_shared<Quorvel::Native::QVAssetImage>();
             asset->Width = QvTest::kW;
             asset->Height = QvTest::kH;
             return Node::New<Quorvel::Logic::NodeMediaImage>(asset);
         },
         {ERenderCommand::TexSource, ERenderCommand::Mesh, ERenderCommand::Transform2D},
         {ERenderCommand::TexSource, ERenderCommand::Mesh}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto layer = c.make();
        root->AddChild(layer);
        auto warp = std::make_shared<DataMeshWarp>(layer.get());
        layer->Props->push_back(warp);
        warp->OnAddedOrRemoved(true);
        EXPECT_EQ(Commands(layer->GetRenderProperties(true)), c.withTransform);
        EXPECT_EQ(Commands(layer->GetRenderProperties(false)), c.withoutTransform);
        // The stored props keep their order: only the passes are ordered.
        EXPECT_EQ(layer->Props->back(), warp);
        // A hidden warp leaves the layer's own passes as they were.
        warp->Hided = true;
        auto passes = Commands(layer->GetRenderProperties(true));
        EXPECT_EQ(std::count(passes.begin(), passes.end(), ERenderCommand::Mesh), 0);
    }
}
