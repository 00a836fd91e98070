/*
 * Exercises the layer kinds that need more than a plain fill: layers painted by an instantiated
 * view, shape layers and saber layers. A view reaches its layer through the service hook's
 * callback, and a render prop on the layer then asks for the view command, which ends in the view
 * painting the target. The hooks are shared global state, so a test installs its own before it
 * creates or measures the layers that use them.
 */
#include "DrawFixture.h"

#include "core/Env.h"
#include "core/LogCapture.h"
#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/PColor.h"
#include "props/effects/DataEffect.h"
#include "render/IRenderProperty.h"
#include "render/RenderCommand.h"

#include <filesystem>
#include <mutex>

using namespace QvTest;
using Quorvel::Logic::NodeViewModel;
using Quorvel::Logic::NodeViewModelCustom;
using QvTest::ExpectPixelNear;

namespace {
// A view that paints its target one colour.
class PaintView : public Engine::Component, public Quorvel::Logic::IViewRenderer {
public:
    int draws3D = 0;
    void Render2D(const Engine::RenderTargetIdentifier&, const Engine::RenderTargetIdentifier& target) override {
        Quorvel::Renderer::RenderCommand::FillColor(target, {1, 0.5f, 0, 1});
    }
    void Render3D(int) override { ++draws3D; }
};

// The text prop stand-in: a render prop whose pass is the view's.
class ViewPass : public Quorvel::Data::NData, public Quorvel::Renderer::IRenderProperty {
public:
    using NData::NData;
    // Nothing is bound here and there is no material below: the command alone sends the pass to
    // the layer's view.
    void SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override { return nullptr; }
    Quorvel::Renderer::ERenderCommand GetCommand() override { return Quorvel::Renderer::ERenderCommand::ViewRender; }
};

} // namespace

TEST_F(DrawTest, ModelTemplatesAndPaths) {
    struct Case {
        const char* path;
        bool loading;
        const char* expect;
    };
    // The last part of the name becomes a lower-case file name. With loading on, particles come
    // from a numbered folder, Snow from particle1 and Butterflies from particle2; with it off,
    // Snow resolves to the plain particle folder.
    const Case cases[] = {
        {"view_model_Laptop", false, "model/laptop"},
        {"view_particle_Butterflies", true, "particle2/butterflies"},
        {"view_particle_DigitalRain", true, "particle2/digitalrain"},
        {"view_particle_Snow", true, "particle1/snow"},
        {"view_particle_Snow", false, "particle/snow"},
    };
    for (const auto& c : cases) EXPECT_EQ(NodeViewModel::TemplatePath(c.path, c.loading), c.expect) << c.path;

    namespace fs = std::filesystem;
    const fs::path base = Quorvel::Env::ProjectBaseDir();
    NodeViewModelCustom model("C:\\Users\\me\\Projects\\OLD\\Models\\car.fbx");
    // Everything up to and including the old project folder is replaced, and the part from Models
    // on is kept.
    EXPECT_EQ(model.FixPath("NEWGUID"), (base / "NEWGUID" / "Models" / "car.fbx").string());
    // ModelPath takes no id, so this passes only if FixPath stored the new path in the model.
    EXPECT_EQ(model.ModelPath(), (base / "NEWGUID" / "Models" / "car.fbx").string());
    // Parts of a stored path that would leave the projects folder are refused.
    const std::string before = model.AssetPath;
    EXPECT_EQ(model.FixPath(".."), "");
    EXPECT_EQ(model.AssetPath, before);
    // Here the stored path itself ends in a parent step, so the refusal covers more than the id
    // argument.
    model.AssetPath = "/x/../Models/..";
    EXPECT_EQ(model.ModelPath(), "");
    model.AssetPath = "";
    EXPECT_EQ(model.ModelPath(), "");
}

TEST_F(DrawTest, AViewLayerDrawsThroughItsViewOnceItArrives) {
    PaintView* painter = nullptr;
    // The callback runs before the hook returns, so the painter is already set when the layer has
    // been added.
    Quorvel::Logic::ViewServices::Get().Instantiate = [&](const std::string& name, auto cb) {
        EXPECT_EQ(name, "view_text");
        auto* obj = Engine::SceneObject::Create(name);
        painter = obj->AddComponent<PaintView>();
        cb(obj);
    };
    LogCapture log;
    auto text = Node::New<Quorvel::Logic::NodeViewText>("hello");
    text->Name = "Text";
    root->AddChild(text);
    ASSERT_NE(painter, nullptr);
    text->Props->push_back(std::make_shared<ViewPass>(text.get()));
    Prepare();
    root->Draw(0.0f, false);
    // Half green is 0.5 * 255 = 127.5, hence 128 with a little tolerance.
    ExpectPixelNear(OutPixel(20, 20), {255, 128, 0, 255}, 2);

    // Without its view the pass logs and copies its source (a cleared picture).
    text->ReleaseFont();
    EXPECT_EQ(text->GetRenderer(), nullptr);
    root->Draw(0.0f, false);
    ExpectPixelNear(OutPixel(20, 20), {0, 0, 0, 255}, 1);
    EXPECT_TRUE(log.Has("view render not loaded yet, may be the asset bundle is not instantiated yet:" + text->Path()));
    // The installed hook refers to this test's local painter, so it must not outlive the test.
    Quorvel::Logic::ViewServices::Reset();
}

TEST_F(DrawTest, SecondGenerationTextRangeAndRelease) {
    auto t2 = Node::New<Quorvel::Logic::NodeViewText2>("x");
    root->AddChild(t2);
    // End counts from Pos: 1 + 2 puts the layer's end at 3 s, and 0.00005 s beyond either edge
    // still counts as inside.
    t2->TimeLine->Pos = 1.0f;
    t2->TimeLine->End = 2.0f;
    Prepare();
    EXPECT_TRUE(t2->TimeInRange(1.0f - 0.00005f, false));
    EXPECT_TRUE(t2->TimeInRange(3.00005f, true));
    EXPECT_FALSE(t2->TimeInRange(3.01f, true));
    EXPECT_TRUE(t2->RT) << "outside an export nothing is released";
    bool exporting = true;
    Quorvel::Logic::NodeServices::Get().IsExporting = [&] { return exporting; };
    // The same query as before the export flag, but now it also frees the layer's target as a side
    // effect.
    EXPECT_FALSE(t2->TimeInRange(3.01f, true));
    EXPECT_FALSE(t2->RT);
    EXPECT_EQ(t2->AssetPath, "view_text");
}

TEST_F(DrawTest, ShapeAndSaberLayers) {
    // With 1000 x 500, a size of 0.25 is 250 units on both axes: 250 / 1000 = 0.25 across but 250
    // / 500 = 0.5 up, so the points already touch the top and bottom.
    Quorvel::Logic::NodeServices::Get().ViewportSize = [] { return glm::vec2(1000.0f, 500.0f); };
    const auto p = Quorvel::Logic::NodeShape::InitialPoints(0.25f);
    EXPECT_EQ(p[0], glm::vec2(0.25f, 0.5f)); // 250 units left of the centre
    EXPECT_EQ(p[1], glm::vec2(0.5f, 1.0f));  // up
    EXPECT_EQ(p[2], glm::vec2(0.75f, 0.5f));
    EXPECT_EQ(p[3], glm::vec2(0.5f, 0.0f));
    EXPECT_EQ(Quorvel::Logic::NodeShape::InitialPoints(0.5f)[0], glm::vec2(0.0f, 0.5f));

    auto saber = Node::New<Quorvel::Logic::NodeSaber>(nullptr);
    const auto& props = *saber->Props;
    // Order matters: the black fill comes first, the blend last, and at least one prop sits
    // between them.
    ASSERT_GE(props.size(), 3u);
    auto fill = std::dynamic_pointer_cast<Quorvel::Data::DataEffect>(props.front());
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->DataPath, NodeFill::kSolidColor);
    auto black = std::dynamic_pointer_cast<Quorvel::Data::PColor>(fill->GetParam("_color"));
    EXPECT_EQ(black->Color.r + black->Color.g + black->Color.b, 0.0f);
    auto blend = std::dynamic_pointer_cast<Quorvel::Data::DataBlend>(props.back());
    ASSERT_TRUE(blend);
    EXPECT_EQ(blend->Get<Quorvel::Data::PEnum>("_blend_mode")->Eval(), 8.0f);
    // Index 1 is the prop right after the fill, so the fill is not what starts out selected.
    EXPECT_EQ(saber->SelectedPropId, 1);
}
