/*
 * Checks which passes and which blend a layer is drawn with, and what new layers of each kind
 * start out holding. A layer's passes come from its own props and from adjustment layers among the
 * siblings above it, so most tests build a sibling list from bottom to top and compare the
 * resulting lists by pointer and order. One test draws the result to confirm it in pixels. The
 * last part follows a layer's cached time through draws and resets, and how a group combines its
 * children's answers about loading.
 */
#include "DrawFixture.h"

#include "model/nodes/draw/DataAdjustment.h"
#include "model/nodes/draw/NodeAdjustment.h"
#include "model/nodes/draw/NodeCamera.h"
#include "model/nodes/Data3DSettings.h"
#include "model/params/PColor.h"
#include "props/effects/DataEffect.h"
#include "render/IRenderProperty.h"

using namespace QvTest;
using Quorvel::Data::DataAdjustment;
using Quorvel::Data::DataBlend;
using Quorvel::Data::DataEffect;
using Quorvel::Logic::NodeAdjustment;
using QvTest::ExpectPixelNear;

namespace {
// A render prop of a chosen pass kind (the view and effect kinds of other subsystems).
class FakePass : public Quorvel::Data::NData, public Quorvel::Renderer::IRenderProperty {
public:
    FakePass(Quorvel::Logic::NodeBase* n, Quorvel::Renderer::ERenderCommand k) : NData(n), kind(k) {}
    // The shader call does nothing and the material is null, so these passes serve only to be
    // compared in lists; the test that draws an adjustment uses a real DataEffect.
    void SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override { return nullptr; }
    Quorvel::Renderer::ERenderCommand GetCommand() override { return kind; }
    Quorvel::Renderer::ERenderCommand kind;
};

// Here applyTo 1 means only the layer directly below and 0 all layers below. The new layer is
// appended to the parent, so the order of calls is the stacking order, with later ones on top.
std::shared_ptr<NodeAdjustment> Adjustment(const std::shared_ptr<Node>& parent, int applyTo) {
    auto a = Node::New<NodeAdjustment>("");
    a->Data->Get<Quorvel::Data::PEnum>("_apply_to")->Set(static_cast<float>(applyTo), false);
    parent->AddChild(a);
    return a;
}
} // namespace

TEST_F(DrawTest, RenderPropsPutTheSourceFirstOnlyWithTheTransform) {
    auto n = Node::New<Node>(ENode::Normal);
    root->AddChild(n);
    auto effect = std::make_shared<FakePass>(n.get(), Quorvel::Renderer::ERenderCommand::Effect);
    auto view = std::make_shared<FakePass>(n.get(), Quorvel::Renderer::ERenderCommand::ViewRender);
    auto hidden = std::make_shared<FakePass>(n.get(), Quorvel::Renderer::ERenderCommand::Effect);
    hidden->Hided = true;
    auto blend = std::make_shared<DataBlend>(n.get());
    // The view pass is pushed last on purpose: if it comes first in the result, that is due to
    // sorting and not to the order of the props.
    n->Props->push_back(effect);
    n->Props->push_back(hidden);
    n->Props->push_back(blend);
    n->Props->push_back(view);
    auto transform = n->Transform();
    using List = std::vector<std::shared_ptr<Quorvel::Data::NData>>;
    // With the transform, the view pass provides the source, the transform places it and the
    // effect follows. Without it, the props keep their list order. The hidden effect and the blend
    // are in neither list.
    EXPECT_EQ(n->GetRenderProperties(true), (List{view, transform, effect}));
    EXPECT_EQ(n->GetRenderProperties(false), (List{effect, view}));
}

TEST_F(DrawTest, AdjustmentLayersApplyToTheLayersBelowThemInSiblingOrder) {
    auto low = Fill(root, {1, 1, 1, 1}, "Low");
    auto layer = Fill(root, {1, 1, 1, 1}, "Layer");
    auto next = Adjustment(root, 1); // directly above Layer
    auto all = Adjustment(root, 0);  // above everything below it
    auto nextFx = std::make_shared<FakePass>(next.get(), Quorvel::Renderer::ERenderCommand::Effect);
    auto allFx = std::make_shared<FakePass>(all.get(), Quorvel::Renderer::ERenderCommand::Effect);
    next->Props->push_back(nextFx);
    all->Props->push_back(allFx);
    // Sets the time the adjustment spans are judged at, which is why the durations 0.999 and 1.0
    // below fall on either side of the limit.
    root->ResetTimeData(1.0f);
    using List = std::vector<std::shared_ptr<Quorvel::Data::NData>>;
    EXPECT_EQ(layer->GetAdjustmentProperties(), (List{nextFx, allFx})) << "lower one first";
    EXPECT_EQ(low->GetAdjustmentProperties(), (List{allFx})) << "_next_layer skips a layer two below";
    EXPECT_TRUE(all->GetAdjustmentProperties().empty()) << "nothing above applies to the top";

    struct Case {
        const char* what;
        std::function<void()> change;
        List expect;
    };
    // The order matters: removing the prop from next is not undone, so the last case runs without
    // it. Layer's list cannot show the difference, since next reached it already; Low's list after
    // the loop does.
    const Case cases[] = {
        {"hidden adjustment layer", [&] { all->Hided = true; }, List{nextFx}},
        {"span ended (no tolerance)", [&] { all->TimeLine->Duration = 0.999f; }, List{nextFx}},
        {"span ends exactly at the frame", [&] { all->TimeLine->Duration = 1.0f; }, List{nextFx, allFx}},
        {"adjustment prop removed: applies to all below", [&] { next->RemoveProp<DataAdjustment>(); },
         List{nextFx, allFx}},
        {"an unknown _apply_to never applies",
         [&] { all->Data->Get<Quorvel::Data::PEnum>("_apply_to")->Set(5.0f, false); }, List{nextFx}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(layer->GetAdjustmentProperties(), c.expect);
        // Puts back what the cases change on all, whichever of them ran, so each case starts with
        // it visible, long enough and applying to everything below.
        all->Hided = false;
        all->TimeLine->Duration = 10.0f;
        all->Data->Get<Quorvel::Data::PEnum>("_apply_to")->Set(0.0f, false);
    }
    // Without its prop the "next" layer also reaches Low.
    EXPECT_EQ(low->GetAdjustmentProperties(), (List{nextFx, allFx}));
}

TEST_F(DrawTest, BlendPropSelection) {
    auto layer = Fill(root, {1, 1, 1, 1}, "Layer");
    auto adjLow = Adjustment(root, 0);
    auto adjHigh = Adjustment(root, 0);
    auto lowBlend = AddBlend(*adjLow, 3);
    AddBlend(*adjHigh, 8);
    root->ResetTimeData(0.0f);
    // Compared by pointer: the layer borrows the adjustment's blend prop itself, and where several
    // apply the lowest one wins.
    EXPECT_EQ(layer->GetAdjustmentBlend(), lowBlend) << "the lowest applying adjustment layer's";
    adjLow->Hided = true;
    // With the lower one hidden the choice moves up to the next applying layer, recognised by its
    // mode 8.
    EXPECT_EQ(layer->GetAdjustmentBlend()->Get<Quorvel::Data::PEnum>("_blend_mode")->Eval(), 8.0f);
    // Opacity is clamped to 0..1 even when keyed beyond it.
    auto own = AddBlend(*layer, 0);
    auto op = own->Get<Quorvel::Data::PFloat>("_opacity");
    op->Set(1.5f, false);
    EXPECT_EQ(op->Eval(), 1.0f);
}

// An adjustment layer lends its passes and its blend to the layer below it: the layer turns green
// (the adjustment's fill effect) and is multiplied onto the backdrop.
TEST_F(DrawTest, AnAdjustmentLayerRendersOnTheLayerBelow) {
    Fill(root, {0.5f, 0.5f, 1, 1}, "Backdrop");
    auto layer = Fill(root, {1, 0, 0, 1}, "Layer");
    auto adj = Adjustment(root, 1);
    adj->Props->push_back(std::make_shared<DataEffect>(NodeFill::kSolidColor, adj.get()));
    // The effect's parameters are reached through the prop just pushed, so this has to follow the
    // push directly.
    std::dynamic_pointer_cast<Quorvel::Data::PColor>(adj->Props->back()->GetParam("_color"))->Color = {0, 1, 0, 1};
    AddBlend(*adj, 3); // _Multiply
    Prepare();
    EXPECT_EQ(adj->RT->Width(), 16);
    root->Draw(1.0f, false);
    // The fill turns the red layer into (0, 1, 0), and multiplied by the backdrop's (0.5, 0.5, 1)
    // that gives (0, 0.5, 0), or 128 in green. Without the effect the pixel would be (128, 0, 0).
    ExpectPixelNear(OutPixel(10, 10), {0, 128, 0, 255}, 2);
    // Hiding the adjustment layer's blend gives the plain blend; hiding the layer itself leaves the backdrop.
    adj->GetProp<DataBlend>()->Hided = true;
    root->Draw(1.0f, false);
    ExpectPixelNear(OutPixel(10, 10), {0, 255, 0, 255}, 2);
    // Drawing the adjustment layer draws the whole project at that time.
    layer->TimeLine->Pos = 4.0f;
    // Layer now starts at 4, so at time 3 its local time is 3 - 4 = -1 and only the backdrop is
    // left. The cached time checked below shows that the draw reached a sibling of the adjustment
    // layer.
    adj->Draw(3.0f, false);
    ExpectPixelNear(OutPixel(10, 10), {128, 128, 255, 255}, 2);
    EXPECT_FLOAT_EQ(layer->CCurTime, -1.0f);
}

TEST_F(DrawTest, NewLayerKinds) {
    auto solid = Node::New<NodeFill>(NodeFill::kSolidColor, Quorvel::Data::Color(1, 1, 1, 1));
    ASSERT_EQ(solid->Props->size(), 2u);
    // The kind's own prop sits before the transform, and the selected index points at it. With
    // stripes a solid fill is put underneath, which moves both the prop and the index up to 1.
    EXPECT_EQ((*solid->Props)[0], solid->Data);
    EXPECT_TRUE(std::dynamic_pointer_cast<Quorvel::Data::DataTransform>((*solid->Props)[1]));
    EXPECT_EQ(solid->SelectedPropId, 0);
    auto stripes = Node::New<NodeFill>("_Fill/_Pattern/_Stripes", Quorvel::Data::Color(1, 0, 0, 1));
    ASSERT_EQ(stripes->Props->size(), 3u);
    EXPECT_EQ(std::dynamic_pointer_cast<DataEffect>((*stripes->Props)[0])->DataPath, NodeFill::kSolidColor);
    EXPECT_EQ((*stripes->Props)[1], stripes->Data);
    EXPECT_EQ(stripes->SelectedPropId, 1);
    // The given colour goes to the solid fill only when it is the layer's fill.
    auto under = std::dynamic_pointer_cast<Quorvel::Data::PColor>((*stripes->Props)[0]->GetParam("_color"));
    EXPECT_EQ(under->Color.r, 1.0f);
    // This is the telling check: the given red has a green of 0, so a 1 here means that the fill
    // underneath did not receive it.
    EXPECT_EQ(under->Color.g, 1.0f);

    auto adj = Node::New<NodeAdjustment>("x");
    ASSERT_EQ(adj->Props->size(), 2u);
    EXPECT_EQ((*adj->Props)[1], adj->Data);
    EXPECT_EQ(adj->SelectedPropId, 1);
    auto camera = Node::New<Quorvel::Logic::NodeCamera>(ENode::Normal);
    ASSERT_EQ(camera->Props->size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<Quorvel::Data::Data3DSettings>((*camera->Props)[1]));
    EXPECT_FALSE(camera->Can3DTrans());
}

TEST_F(DrawTest, CachesAndLoadingSteps) {
    auto n = Fill(root, {1, 1, 1, 1}, "N");
    n->TimeLine->Pos = 3.0f;
    n->TimeLine->Duration = n->TimeLine->End = 2.0f;
    n->LocalTime = 2.0f;
    Prepare();
    // A negative time makes the layer use its own: start 3 plus local 2 is world 5. That comes
    // back as local 2, exactly the end of the span, which still counts as in range.
    n->Draw(-1.0f, false); // the layer's current time: world 5
    EXPECT_FLOAT_EQ(n->CCurTime, 2.0f);
    EXPECT_TRUE(n->CInRange);
    // Outside the span the caches are refreshed anyway; only the checking variant keeps them.
    root->ResetTimeData(9.0f);
    // 9 - 3 = 6 is past the duration of 2, yet the cache takes the new value.
    EXPECT_FLOAT_EQ(n->CCurTime, 6.0f);
    EXPECT_FALSE(n->CInRange);
    root->ResetTimeDataCheckInRange(1.0f);
    // World 1 would be local -2, also outside the span, so the checking variant leaves the 6 in
    // place.
    EXPECT_FLOAT_EQ(n->CCurTime, 6.0f);
    EXPECT_FALSE(n->CInRange);

    // A group asks every child for its native texture even after one answered true.
    struct Probe : Node {
        Probe() : Node(ENode::Normal) {}
        bool answer = true;
        int calls = 0;
        bool RefreshNativeTex(float) override {
            ++calls;
            return answer;
        }
        bool TimeInterpolation(float) override { return answer; }
    };
    auto g = Group(root, "G");
    auto p1 = Node::New<Probe>();
    auto p2 = Node::New<Probe>();
    // The child that answers false comes second, so a group that stopped at the first true would
    // leave its call count at 0.
    p2->answer = false;
    g->AddChild(p1);
    g->AddChild(p2);
    EXPECT_TRUE(g->RefreshNativeTex(0.0f));
    EXPECT_EQ(p2->calls, 1);
    // The two questions combine differently: one true child was enough for the native texture,
    // while one false child makes the interpolation false. An empty group answers true for the
    // texture.
    EXPECT_FALSE(g->TimeInterpolation(0.0f));
    EXPECT_TRUE(Group(root, "Empty")->RefreshNativeTex(0.0f));
}
