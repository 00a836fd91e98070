// The editor keeps what a layer's passes before its transform drew while the work they describe
// stays the same: a transform edit draws the transform and the blend only, with the frame a full
// draw gives; an edit of the passes' own values draws them again.
#include "support/LivePreview.h"
#include "DrawFixture.h"

#include "engine/gpu/Graphics.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "render/tasks/KeptPasses/KeptPasses.h"
#include "render/tasks/OwedPictures/OwedPictures.h"

#include <functional>

namespace QvTest {

namespace {
class KeptPassesTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        layer = Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon);
        layer->Name = "Shape";
        root->AddChild(layer);
        shape = layer->Props->front();
        // A soft edge: the shape's picture takes the blur's passes too.
        std::dynamic_pointer_cast<Quorvel::Data::PFloat>(shape->GetParam("_shape_blur"))->Set(0.3f, false);
        Prepare();
    }
    // The draws one frame takes, and its picture.
    long long Frame(std::vector<std::uint8_t>& picture) {
        const long long before = Engine::Graphics::DrawCount();
        root->Draw(1.0f, false);
        picture = Output();
        return Engine::Graphics::DrawCount() - before;
    }
    // The same frame with nothing kept.
    std::vector<std::uint8_t> Fresh() {
        Quorvel::Renderer::KeptPasses::Forget(layer.get());
        std::vector<std::uint8_t> picture;
        Frame(picture);
        return picture;
    }
    std::shared_ptr<Node> layer;
    std::shared_ptr<Quorvel::Data::NData> shape;
};
} // namespace

TEST_F(KeptPassesTest, ATransformEditDrawsTheTransformAloneAndGivesTheFullFrame) {
    std::vector<std::uint8_t> first, again;
    const long long full = Frame(first);
    const long long kept = Frame(again);
    EXPECT_EQ(again, first);
    EXPECT_LE(kept + 4, full) << "the shape and its blur are not drawn again";

    Place(*layer, {0.4f, 0.6f}, {0.8f, 0.8f}, 0.5f, 20.0f); // moved, turned and half transparent
    std::vector<std::uint8_t> edited;
    EXPECT_EQ(Frame(edited), kept);
    EXPECT_NE(edited, first);
    EXPECT_EQ(edited, Fresh());
}

TEST_F(KeptPassesTest, AnEditOfThePassesValuesDrawsThemAgain) {
    std::vector<std::uint8_t> picture;
    Frame(picture);
    const long long kept = Frame(picture);
    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Edit> edits = {
        {"the fill colour",
         [&] {
             auto c = std::dynamic_pointer_cast<Quorvel::Data::PColor>(shape->GetParam("_fill_color"));
             ASSERT_TRUE(c);
             c->Color = Quorvel::Data::Color{1.0f, 0.2f, 0.1f, 1.0f};
         }},
        {"the soft edge",
         [&] { std::dynamic_pointer_cast<Quorvel::Data::PFloat>(shape->GetParam("_shape_blur"))->Set(0.1f, false); }},
        {"no soft edge",
         [&] { std::dynamic_pointer_cast<Quorvel::Data::PFloat>(shape->GetParam("_shape_blur"))->Set(0.0f, false); }},
        {"inverted",
         [&] { std::dynamic_pointer_cast<Quorvel::Data::PBool>(shape->GetParam("_invert"))->Set(1.0f, false); }},
    };
    for (const Edit& e : edits) {
        const auto before = picture;
        e.apply();
        EXPECT_GT(Frame(picture), kept - (std::string(e.what) == "no soft edge" ? 4 : 0)) << e.what;
        EXPECT_NE(picture, before) << e.what;
        EXPECT_EQ(picture, Fresh()) << e.what;
    }
}

TEST_F(KeptPassesTest, PlayingAndTracingDrawEveryPass) {
    std::vector<std::uint8_t> picture;
    Frame(picture);
    const long long kept = Frame(picture);
    Quorvel::Renderer::RenderTrace::Start();
    root->Draw(1.0f, false);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
    EXPECT_NE(trace.find("mat Quorvel/RenderCommand/shape"), std::string::npos) << "a trace lists the work itself";
    EXPECT_EQ(Output(), picture);

    std::vector<std::uint8_t> played;
    {
        LivePreview preview;
        preview.Play();
        EXPECT_GT(Frame(played), kept) << "playback draws the layer as it always did";
    }
    EXPECT_EQ(played, picture);
}

} // namespace QvTest

namespace QvTest {

// An edit redraws the layer it touched (its own draw, not the root's): the layer is placed and
// blended into its parent in one draw from its kept picture, without reading a parent that holds
// only its clear, with the frame and the own target that a full draw of the tree gives and the
// thumbnail, once the pictures it left owed are drawn.
TEST_F(KeptPassesTest, ALayersOwnRedrawIsOneQuadIntoItsParentWithTheFullDrawsPictures) {
    Quorvel::OpenProject::Current().Context->Node = layer; // the layer a person edits
    std::vector<std::uint8_t> picture;
    Frame(picture);
    Place(*layer, {0.4f, 0.6f}, {0.8f, 0.8f}, 0.5f, 20.0f);
    Quorvel::Renderer::RenderTrace::Start();
    layer->Draw(1.0f, false);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
    EXPECT_NE(trace.find("-> Root mat Quorvel/RenderCommand/transform2d"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("Shape -> Root"), std::string::npos) << "no blend pass from its own target\n" << trace;

    // The root holds its clear alone when the quad lands: it is not read, so no barrier or copy.
    const long long barriers = Engine::Graphics::TextureBarriers();
    const int copies = Engine::Graphics::FeedbackCopies();
    layer->Draw(1.0f, false); // with its kept picture
    EXPECT_EQ(Engine::Graphics::TextureBarriers(), barriers);
    EXPECT_EQ(Engine::Graphics::FeedbackCopies(), copies);
    const auto edited = Output();
    // Its own target and thumbnail wait for the edits to pause; then both are drawn as a full
    // draw draws them.
    EXPECT_TRUE(Quorvel::Renderer::OwedPictures::Owes(*layer));
    Quorvel::Renderer::OwedPictures::Pay();
    EXPECT_FALSE(Quorvel::Renderer::OwedPictures::Owes(*layer));
    const auto own = layer->RT->ReadRGBA8();
    const auto thumb = layer->UIRT->ReadRGBA8();
    EXPECT_EQ(edited, Fresh());
    EXPECT_EQ(own, layer->RT->ReadRGBA8()) << "the own target a full draw gives";
    EXPECT_EQ(thumb, layer->UIRT->ReadRGBA8()) << "the thumbnail a full draw gives";
    EXPECT_NE(edited, picture);
}

} // namespace QvTest
