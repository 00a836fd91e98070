// Consecutive plain layers composited into their parent by one draw: the picture is the one the
// editor's layer-by-layer passes give, to the byte, and the parent is read once per run.
#include "draw/DrawFixture.h"
#include "render/CompositingWay.h"

#include "engine/gpu/Graphics.h"
#include "render/tasks/RTNode/RTNode.h"
#include "render/tasks/RenderTrace.h"
#include "support/LivePreview.h"

#include <map>
#include <string>
#include <vector>

using namespace QvTest;

namespace {
// One fill layer of a case, in drawing order.
struct RunLayer {
    bool inGroup; // in the group "G", added to the root where its first layer comes
    glm::vec4 colour;
    glm::vec2 pos, scale;
    float opacity, rotation;
    int mode = -1; // a blend prop's mode, -1 none
    float blendOpacity = 1.0f;
    bool blur = false;             // motion blur: drawn through the general path, breaking a run
    const char* pattern = nullptr; // a patterned fill (a picture sampled, not one colour)
};

struct RunCase {
    const char* name;
    std::vector<RunLayer> layers;
    long long barriers;          // per exported frame, where a run reads its parent after a barrier
    long long fetchBarriers = 0; // where its layers read it by fetch (the other passes' own)
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

std::vector<RunLayer> ManyLayers() {
    std::vector<RunLayer> layers;
    for (int k = 0; k < 11; ++k)
        layers.push_back({false,
                          {0.08f * k, 1.0f - 0.08f * k, 0.5f, 1.0f},
                          {0.3f + 0.04f * k, 0.5f},
                          {0.6f, 0.6f},
                          k % 2 ? 0.6f : 0.9f,
                          9.0f * k,
                          k % 3 == 1 ? 3 + k : -1,
                          0.9f});
    return layers;
}

const RunCase kCases[] = {
    {"plain and blended, broken by a blurred layer, a group, one after it",
     {
         {false, {0.9f, 0.2f, 0.1f, 1.0f}, {0.4f, 0.5f}, {0.5f, 0.5f}, 1.0f, 0.0f},
         {false, {0.1f, 0.7f, 0.9f, 1.0f}, {0.5f, 0.4f}, {0.5f, 0.6f}, 0.6f, 20.0f},
         {false, {0.8f, 0.8f, 0.3f, 0.7f}, {0.45f, 0.55f}, {0.6f, 0.3f}, 0.8f, -15.0f, 3, 0.7f},
         {false, {0.3f, 0.9f, 0.2f, 1.0f}, {0.6f, 0.6f}, {0.4f, 0.4f}, 0.5f, 35.0f, -1, 1.0f, true},
         {false, {0.2f, 0.1f, 0.6f, 0.8f}, {0.55f, 0.45f}, {0.3f, 0.5f}, 0.5f, 50.0f},
         {false, {0.6f, 0.5f, 0.9f, 1.0f}, {0.5f, 0.5f}, {0.7f, 0.7f}, 0.9f, 80.0f, 8},
         {true, {0.6f, 0.3f, 0.7f, 1.0f}, {0.3f, 0.3f}, {0.3f, 0.3f}, 1.0f, 10.0f},
         {true, {0.9f, 0.9f, 0.1f, 1.0f}, {0.35f, 0.4f}, {0.4f, 0.3f}, 0.6f, 30.0f, 10, 0.8f},
         {true, {0.1f, 0.4f, 0.4f, 0.9f}, {0.4f, 0.35f}, {0.3f, 0.4f}, 0.7f, -40.0f},
         {false, {0.7f, 0.2f, 0.5f, 1.0f}, {0.7f, 0.3f}, {0.3f, 0.3f}, 0.5f, 5.0f},
     },
     0}, // the blurred layer, drawn by its passes, joins the run too: the root's eight layers are one
         // run, and it and the group's three begin on clean targets: nothing to read
    {"opaque pictures over a clean parent",
     {
         {false, {0.0f, 0.8f, 0.4f, 1.0f}, {0.3f, 0.5f}, {0.4f, 0.5f}, 1.0f, 0.0f},
         {false, {0.3f, 0.8f, 0.4f, 1.0f}, {0.5f, 0.5f}, {0.4f, 0.5f}, 1.0f, 25.0f},
         {false, {0.6f, 0.8f, 0.4f, 1.0f}, {0.7f, 0.5f}, {0.4f, 0.5f}, 1.0f, 50.0f},
     },
     0},                                               // nothing reads the root
    {"more layers than a run holds", ManyLayers(), 1}, // the second run
    {"blend modes straight onto clean parents",
     {
         {false, {0.9f, 0.4f, 0.2f, 0.8f}, {0.4f, 0.5f}, {0.5f, 0.5f}, 0.9f, 15.0f, 9, 0.8f},
         {false, {0.2f, 0.6f, 0.9f, 1.0f}, {0.5f, 0.45f}, {0.5f, 0.6f}, 0.7f, -20.0f, 22},
         {false, {0.5f, 0.9f, 0.3f, 1.0f}, {0.6f, 0.5f}, {0.4f, 0.4f}, 0.6f, 40.0f, 1},
         {true, {0.7f, 0.2f, 0.8f, 0.9f}, {0.4f, 0.4f}, {0.4f, 0.4f}, 0.8f, 5.0f, 4, 0.9f},
         {true, {0.3f, 0.3f, 0.9f, 1.0f}, {0.45f, 0.5f}, {0.5f, 0.3f}, 0.6f, 60.0f, 13},
         {true, {0.9f, 0.8f, 0.1f, 1.0f}, {0.5f, 0.55f}, {0.3f, 0.5f}, 0.75f, -70.0f, 26, 0.6f},
     },
     0}, // the group's picture joins the root's clean run
    // A patterned fill is drawn by its own passes into the parent (reading it after a barrier over
    // a parent that is not clean): the runs after it begin over the pixels it drew.
    {"patterned pictures drawn by their own passes between runs, blended and in a group",
     {
         {false,
          {0.9f, 0.4f, 0.2f, 1.0f},
          {0.4f, 0.5f},
          {0.6f, 0.5f},
          0.9f,
          30.0f,
          -1,
          1.0f,
          false,
          "_Fill/_Pattern/_Stripes"},
         {false, {0.2f, 0.6f, 0.9f, 0.8f}, {0.55f, 0.45f}, {0.5f, 0.6f}, 0.7f, -50.0f, 14, 0.8f},
         {false,
          {0.5f, 0.9f, 0.3f, 1.0f},
          {0.5f, 0.55f},
          {0.5f, 0.5f},
          0.8f,
          65.0f,
          19,
          1.0f,
          false,
          "_Fill/_Pattern/_4ColorGradient"},
         {true,
          {0.7f, 0.2f, 0.8f, 1.0f},
          {0.45f, 0.4f},
          {0.45f, 0.4f},
          0.9f,
          20.0f,
          -1,
          1.0f,
          false,
          "_Fill/_Pattern/_4ColorGradient"},
         {true,
          {0.3f, 0.3f, 0.9f, 1.0f},
          {0.5f, 0.5f},
          {0.5f, 0.3f},
          0.6f,
          110.0f,
          8,
          0.9f,
          false,
          "_Fill/_Pattern/_Stripes"},
     },
     4,
     2},
    // Where a later layer of the run replaces a pixel (an opaque one-colour picture, a group's
    // picture over one of its own), the layers under it are not drawn there; nor are a group's
    // layers under one of its own that replaces the pixel.
    {"opaque layers and a group's opaque layers over the layers under them",
     {
         {false, {0.9f, 0.2f, 0.1f, 1.0f}, {0.45f, 0.5f}, {0.6f, 0.5f}, 0.7f, 10.0f},
         {false, {0.1f, 0.7f, 0.9f, 1.0f}, {0.5f, 0.5f}, {0.3f, 0.3f}, 0.8f, -30.0f, 5, 0.7f}, // hidden whole
         {false, {0.3f, 0.9f, 0.2f, 1.0f}, {0.5f, 0.45f}, {0.6f, 0.7f}, 1.0f, 35.0f},
         {false, {0.8f, 0.8f, 0.3f, 0.6f}, {0.55f, 0.5f}, {0.4f, 0.4f}, 1.0f, -15.0f}, // see-through colour
         {false, {0.2f, 0.1f, 0.6f, 1.0f}, {0.4f, 0.55f}, {0.3f, 0.5f}, 0.9f, 60.0f, 13},
         {true, {0.6f, 0.3f, 0.7f, 1.0f}, {0.35f, 0.5f}, {0.4f, 0.6f}, 0.7f, 80.0f},
         {true, {0.9f, 0.9f, 0.1f, 1.0f}, {0.4f, 0.45f}, {0.5f, 0.5f}, 1.0f, 40.0f},
         {true, {0.1f, 0.4f, 0.4f, 0.9f}, {0.45f, 0.5f}, {0.3f, 0.4f}, 0.7f, -40.0f, 10, 0.8f},
         {true, {0.7f, 0.5f, 0.2f, 1.0f}, {0.6f, 0.5f}, {0.3f, 0.5f}, 1.0f, 5.0f},
         {true, {0.2f, 0.8f, 0.6f, 1.0f}, {0.55f, 0.5f}, {0.3f, 0.3f}, 0.6f, 25.0f, 1}, // dissolved
     },
     0},
};

class LayerRun : public DrawTest, public ::testing::WithParamInterface<RunCase> {
protected:
    void Build(const std::vector<RunLayer>& layers) {
        std::shared_ptr<NodeGroup> group;
        int k = 0;
        for (const auto& l : layers) {
            if (l.inGroup && !group) group = Group(root, "G");
            auto parent = l.inGroup ? std::static_pointer_cast<Node>(group) : std::static_pointer_cast<Node>(root);
            std::shared_ptr<Node> n;
            if (l.pattern) {
                n = Node::New<NodeFill>(l.pattern,
                                        Quorvel::Data::Color{l.colour.r, l.colour.g, l.colour.b, l.colour.a});
                n->Name = "L" + std::to_string(k++);
                parent->AddChild(n);
            } else {
                n = Fill(parent, l.colour, "L" + std::to_string(k++));
            }
            Place(*n, l.pos, l.scale, l.opacity, l.rotation);
            if (l.mode >= 0) AddBlend(*n, l.mode, l.blendOpacity);
            if (l.blur) n->Transform()->GetParam("_more/_motion_blur/_enable")->Set(1.0f, false);
        }
    }
};

class LayerRunModes : public DrawTest {};
} // namespace

TEST_P(LayerRun, GivesTheLayerByLayerPictureAndReadsTheParentOncePerRun) {
    SetResolution(256, 144); // layers at 128 x 72: enough edge pixels for any rounding to show
    Build(GetParam().layers);
    Prepare();
    auto& services = Quorvel::Logic::NodeServices::Get();
    for (bool fetch : {true, false}) {
        const CompositingWay way(fetch);
        SCOPED_TRACE(way.Name());
        services.IsExporting = [] { return true; };
        root->Draw(1.0f, false); // paints the fills' colours
        const long long barriers = Engine::Graphics::TextureBarriers();
        root->Draw(1.0f, false);
        EXPECT_EQ(Engine::Graphics::TextureBarriers() - barriers,
                  way.Fetches() ? GetParam().fetchBarriers : GetParam().barriers);
        const auto exported = root->RT->ReadRGBA8();

        services.IsExporting = [] { return false; };
        root->Draw(1.0f, false);
        EXPECT_EQ(root->RT->ReadRGBA8(), exported) << "the editor's layer-by-layer passes give the same picture";
    }
}

// The layers reading the parent by fetch give the picture of the run in one draw (which draws
// every layer wherever it covers), though each is left undrawn where a later one replaces it.
TEST_P(LayerRun, LayersDrawnOneByOneGiveThePictureOfTheRunInOneDraw) {
    SetResolution(256, 144);
    Build(GetParam().layers);
    Prepare();
    auto& services = Quorvel::Logic::NodeServices::Get();
    services.IsExporting = [] { return true; };
    std::vector<std::uint8_t> oneDraw;
    {
        const CompositingWay way(false);
        root->Draw(1.0f, false);
        root->Draw(1.0f, false);
        oneDraw = root->RT->ReadRGBA8();
    }
    const CompositingWay way(true);
    if (!way.Fetches()) GTEST_SKIP() << "the GPU has no framebuffer fetch";
    // A frame of another picture first: a run made of what the last one was is one keyed draw.
    const auto& first = GetParam().layers.front();
    std::shared_ptr<Node> n;
    for (const auto& c : root->Children())
        if (c->Name == "L0") n = c;
    ASSERT_NE(n, nullptr) << "the first layer is in the root";
    Place(*n, first.pos, first.scale, first.opacity, first.rotation + 1.0f);
    root->Draw(1.0f, false);
    Place(*n, first.pos, first.scale, first.opacity, first.rotation);
    Quorvel::Renderer::RenderTrace::Start();
    root->Draw(1.0f, false);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
    EXPECT_NE(trace.find("layer_run fetch"), std::string::npos) << trace;
    EXPECT_TRUE(root->RT->ReadRGBA8() == oneDraw);
    services.IsExporting = [] { return false; };
}

INSTANTIATE_TEST_SUITE_P(Cases, LayerRun, ::testing::ValuesIn(kCases));

// A layer a later opaque one hides whole is not drawn at all; one it shows through is.
TEST_F(LayerRunModes, ALayerAnOpaqueOneHidesWholeIsNotDrawn) {
    SetResolution(256, 144);
    Place(*Fill(root, {0.8f, 0.3f, 0.2f, 1.0f}, "U"), {0.45f, 0.5f}, {0.7f, 0.6f}, 0.7f, 20.0f);
    Place(*Fill(root, {0.2f, 0.5f, 0.9f, 1.0f}, "H"), {0.5f, 0.5f}, {0.3f, 0.3f}, 0.8f, -25.0f);
    auto top = Fill(root, {0.1f, 0.6f, 0.4f, 1.0f}, "T");
    Prepare();
    const CompositingWay way(true);
    if (!way.Fetches()) GTEST_SKIP() << "the GPU has no framebuffer fetch";
    auto& services = Quorvel::Logic::NodeServices::Get();
    services.IsExporting = [] { return true; };
    for (const float opacity : {1.0f, 0.95f}) {
        SCOPED_TRACE(testing::Message() << "the top layer at opacity " << opacity);
        Place(*top, {0.5f, 0.5f}, {0.6f, 0.6f}, opacity, 10.0f);
        Quorvel::Renderer::RenderTrace::Start();
        root->Draw(1.0f, false);
        const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
        int draws = 0;
        for (size_t at = trace.find("layer_run fetch"); at != std::string::npos;
             at = trace.find("layer_run fetch", at + 1))
            ++draws;
        EXPECT_EQ(draws, opacity >= 1.0f ? 2 : 3) << trace;
    }
    services.IsExporting = [] { return false; };
}

TEST_F(LayerRunModes, EveryBlendModeInARunGivesItsOwnQuadsPicture) {
    SetResolution(256, 144);
    const int modes = static_cast<int>(Quorvel::Data::DataBlend::BlendModes().size());
    std::vector<std::shared_ptr<NodeGroup>> groups;
    for (int m = 0; m < modes; ++m) {
        // Per mode a group: a half-transparent turned layer, then the mode's layer over it.
        auto g = Group(root, "G" + std::to_string(m));
        Place(*Fill(g, {0.8f, 0.3f, 0.2f, 0.9f}, "U"), {0.45f, 0.5f}, {0.6f, 0.5f}, 0.7f, 20.0f);
        auto n = Fill(g, {0.2f, 0.5f, 0.9f, 0.8f}, "M");
        Place(*n, {0.55f, 0.5f}, {0.5f, 0.6f}, 0.8f, -35.0f);
        AddBlend(*n, m, 0.85f);
        groups.push_back(g);
    }
    Prepare();
    auto& services = Quorvel::Logic::NodeServices::Get();
    for (bool fetch : {true, false}) {
        const CompositingWay way(fetch);
        SCOPED_TRACE(way.Name());
        services.IsExporting = [] { return true; };
        // Each group's own picture, drawn (an export otherwise composites the groups' layers in
        // the root's run and leaves their targets undrawn).
        Quorvel::Renderer::RTNode::DrawingOwnTargets = true;
        root->Draw(1.0f, false);
        root->Draw(1.0f, false);
        Quorvel::Renderer::RTNode::DrawingOwnTargets = false;
        std::vector<std::vector<std::uint8_t>> exported;
        for (auto& g : groups) exported.push_back(g->RT->ReadRGBA8());
        root->Draw(1.0f, false);
        const auto exportedRoot = root->RT->ReadRGBA8();
        services.IsExporting = [] { return false; };
        root->Draw(1.0f, false);
        for (int m = 0; m < modes; ++m)
            EXPECT_TRUE(groups[static_cast<size_t>(m)]->RT->ReadRGBA8() == exported[static_cast<size_t>(m)])
                << "mode " << m;
        EXPECT_TRUE(root->RT->ReadRGBA8() == exportedRoot) << "the groups' layers composited in the root's run";
    }
}

// A group without passes, blend or mask is one more layer of its parent's run: the picture is the
// one its own blend pass gives (the "Normal" blend prop at full opacity keeps that pass).
TEST_F(LayerRunModes, AGroupInItsParentsRunGivesItsBlendPassPicture) {
    SetResolution(256, 144);
    Place(*Fill(root, {0.8f, 0.3f, 0.2f, 0.9f}, "U"), {0.45f, 0.5f}, {0.6f, 0.5f}, 0.7f, 20.0f);
    auto g = Group(root, "G");
    Place(*Fill(g, {0.2f, 0.5f, 0.9f, 0.8f}, "M"), {0.55f, 0.5f}, {0.5f, 0.6f}, 0.8f, -35.0f);
    AddBlend(*Fill(g, {0.9f, 0.9f, 0.1f, 0.7f}, "N"), 10, 0.8f);
    Place(*Fill(root, {0.1f, 0.6f, 0.4f, 1.0f}, "O"), {0.6f, 0.45f}, {0.3f, 0.4f}, 0.6f, 50.0f);
    Prepare();
    auto drawn = [&](bool& blendPass) {
        root->Draw(1.0f, false);
        Quorvel::Renderer::RenderTrace::Start();
        root->Draw(1.0f, false);
        blendPass = Quorvel::Renderer::RenderTrace::Stop().find("Blit G -> Root") != std::string::npos;
        return root->RT->ReadRGBA8();
    };
    bool blendPass = true;
    const auto joined = drawn(blendPass);
    EXPECT_FALSE(blendPass);
    AddBlend(*g, 0, 1.0f);
    const auto blended = drawn(blendPass);
    EXPECT_TRUE(blendPass);
    EXPECT_TRUE(joined == blended);
}

// A layer drawn by its own passes (motion blur) and composited plainly joins its parent's run in
// place of its blend pass: the picture is the one that pass gives, and the runs around it close up.
TEST_F(LayerRunModes, ALayerDrawnByItsPassesJoinsTheRunWithItsBlendPassPicture) {
    SetResolution(256, 144);
    Place(*Fill(root, {0.8f, 0.3f, 0.2f, 0.9f}, "U"), {0.45f, 0.5f}, {0.6f, 0.5f}, 0.7f, 20.0f);
    auto blurred = Fill(root, {0.2f, 0.5f, 0.9f, 0.6f}, "B");
    Place(*blurred, {0.55f, 0.5f}, {0.5f, 0.6f}, 0.8f, -35.0f);
    blurred->Transform()->GetParam("_more/_motion_blur/_enable")->Set(1.0f, false);
    Place(*Fill(root, {0.1f, 0.6f, 0.4f, 1.0f}, "O"), {0.6f, 0.45f}, {0.3f, 0.4f}, 0.6f, 50.0f);
    Prepare();
    auto drawn = [&](bool& blendPass, long long& barriers) {
        root->Draw(1.0f, false);
        Quorvel::Renderer::RenderTrace::Start();
        const long long before = Engine::Graphics::TextureBarriers();
        root->Draw(1.0f, false);
        barriers = Engine::Graphics::TextureBarriers() - before;
        blendPass = Quorvel::Renderer::RenderTrace::Stop().find("Blit B -> Root") != std::string::npos;
        return root->RT->ReadRGBA8();
    };
    bool blendPass = true;
    long long barriers = -1;
    const auto joined = drawn(blendPass, barriers);
    EXPECT_FALSE(blendPass);
    EXPECT_EQ(barriers, 0) << "one run over the clean root";
    AddBlend(*blurred, 0, 1.0f);
    const auto blended = drawn(blendPass, barriers);
    EXPECT_TRUE(blendPass);
    EXPECT_GT(barriers, 0) << "the blend pass reads the root";
    EXPECT_TRUE(joined == blended);
}

namespace {
// A layer or a group of a played case, in drawing order; a group comes before its layers.
struct PlayedItem {
    std::string name;
    std::string parent; // "" the root
    bool group = false;
    glm::vec4 colour{0.0f};
    glm::vec2 pos{0.5f}, scale{0.5f};
    float opacity = 1.0f, rotation = 0.0f;
    int mode = -1; // a blend prop's mode, -1 none
    bool blur = false;
};

struct PlayedCase {
    const char* name;
    std::vector<PlayedItem> items;
    std::vector<const char*> undrawn; // the groups whose own targets a played frame leaves alone
    std::vector<const char*> drawn;   // and those it draws
};
void PrintTo(const PlayedCase& c, std::ostream* os) { *os << c.name; }

PlayedItem G(const char* name, const char* parent) { return {name, parent, true}; }
PlayedItem L(const std::string& name, const char* parent, int k, int mode = -1, bool blur = false) {
    return {name,
            parent,
            false,
            {0.09f * k, 1.0f - 0.07f * k, 0.3f + 0.05f * k, k % 4 == 3 ? 0.8f : 1.0f},
            {0.3f + 0.04f * k, 0.45f + 0.01f * k},
            {0.5f, 0.55f},
            k % 2 ? 0.6f : 1.0f,
            9.0f * k,
            mode,
            blur};
}

std::vector<PlayedItem> Layers(const char* parent, int from, int count, std::vector<PlayedItem> items = {}) {
    for (int k = from; k < from + count; ++k)
        items.push_back(L(std::string(parent) + std::to_string(k), parent, k, k % 3 == 1 ? 3 + k : -1));
    return items;
}

std::vector<PlayedItem> Join(std::vector<PlayedItem> a, const std::vector<PlayedItem>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const PlayedCase kPlayed[] = {
    {"six layers and a group of four, blend modes in both",
     Join(Layers("", 0, 6), Join({G("G", "")}, Layers("G", 6, 4))),
     {"G"},
     {}},
    {"a group in a group, first in the root",
     Join(Join({G("G", ""), L("a", "G", 1, 10), G("H", "G")}, Layers("H", 2, 3)),
          Join({L("b", "G", 5, 7)}, Layers("", 6, 3))),
     {"G", "H"},
     {}},
    {"a group whose layers no longer fit its parent's run is drawn and joins it",
     Join(Join(Layers("", 0, 4), Join({G("G1", "")}, Layers("G1", 4, 5))), Join({G("G2", "")}, Layers("G2", 9, 8))),
     {"G1"},
     {"G2"}},
    {"a group of more layers than a run holds is drawn",
     Join(Layers("", 0, 2), Join({G("G", "")}, Layers("G", 2, 10))),
     {},
     {"G"}},
    {"a layer drawn by its passes in a group",
     {L("a", "", 0), G("G", ""), L("b", "G", 1), L("c", "G", 2, -1, true), L("d", "G", 3, 4)},
     {"G"},
     {}},
};

class PlayedGroups : public DrawTest, public ::testing::WithParamInterface<PlayedCase> {
protected:
    std::map<std::string, std::shared_ptr<Node>> Build(const std::vector<PlayedItem>& items) {
        std::map<std::string, std::shared_ptr<Node>> made{{"", root}, {"Root", root}};
        for (const auto& it : items) {
            auto parent = made.at(it.parent);
            if (it.group) {
                made[it.name] = Group(parent, it.name);
                continue;
            }
            auto n = Fill(parent, it.colour, it.name);
            Place(*n, it.pos, it.scale, it.opacity, it.rotation);
            if (it.mode >= 0) AddBlend(*n, it.mode, 0.85f);
            if (it.blur) n->Transform()->GetParam("_more/_motion_blur/_enable")->Set(1.0f, false);
            made[it.name] = n;
        }
        return made;
    }
    // Draws the root once, clears the targets of the groups the case leaves undrawn to magenta
    // (so that a read of one would show), and draws the root again: that walk's trace.
    std::string DrawOverMagentaGroups(const std::map<std::string, std::shared_ptr<Node>>& made) {
        root->Draw(1.0f, false);
        for (const char* g : GetParam().undrawn) {
            Engine::Graphics::SetRenderTarget(made.at(g)->RT);
            Engine::Graphics::ClearRenderTarget(false, true, glm::vec4(1.0f, 0.0f, 1.0f, 1.0f));
        }
        Quorvel::Renderer::RenderTrace::Start();
        root->Draw(1.0f, false);
        return Quorvel::Renderer::RenderTrace::Stop();
    }
    static bool DrewInto(const std::string& trace, const std::string& target) {
        return trace.find("-> " + target + " mat") != std::string::npos;
    }
};
} // namespace

// While playing, a plain group's layers are composited in its parent's run and its own target is
// not drawn, and a run in one draw puts the root's picture straight over the output's black (one
// whose layers read the root by fetch draws the root): the frame is
// the editor's to the byte; once playback stops the editor's frame gives the groups and the root
// their own pictures again.
TEST_P(PlayedGroups, GiveTheEditorsFrameWithTheirTargetsUndrawn) {
    SetResolution(256, 144);
    auto made = Build(GetParam().items);
    Prepare();
    for (bool fetch : {true, false}) {
        const CompositingWay way(fetch);
        SCOPED_TRACE(way.Name());
        root->Draw(1.0f, false); // paints the fills' colours
        root->Draw(1.0f, false);
        const auto edited = Output();
        std::map<std::string, std::vector<std::uint8_t>> own;
        for (const char* g : GetParam().undrawn) own[g] = made.at(g)->RT->ReadRGBA8();
        std::string trace;
        {
            QvTest::LivePreview preview;
            preview.Play();
            trace = DrawOverMagentaGroups(made);
            EXPECT_EQ(Output(), edited) << trace;
            // A layer's own redraw while playing (the preview following the selected layer)
            // composites the targets the played frames left undrawn: it draws them first.
            made.at(GetParam().items.back().name)->Draw(1.0f, false);
            EXPECT_EQ(Output(), edited);
            root->Draw(1.0f, false);
        }
        for (const char* g : GetParam().undrawn) EXPECT_FALSE(DrewInto(trace, g)) << g << "\n" << trace;
        for (const char* g : GetParam().drawn) EXPECT_TRUE(DrewInto(trace, g)) << g << "\n" << trace;
        root->Draw(1.0f, false);
        EXPECT_EQ(Output(), edited);
        for (const char* g : GetParam().undrawn) EXPECT_TRUE(made.at(g)->RT->ReadRGBA8() == own[g]) << g;
    }
}

// While exporting no one looks at a group's own picture either: its layers are composited in its
// parent's run and its target is not drawn, but the root's is, which the exporter reads. The
// exported picture is the editor's to the byte, and the editor's next frame gives the groups their
// own pictures again.
TEST_P(PlayedGroups, AnExportedFrameLeavesTheGroupsUndrawnAndDrawsTheRoot) {
    SetResolution(256, 144);
    auto made = Build(GetParam().items);
    Prepare();
    auto& services = Quorvel::Logic::NodeServices::Get();
    for (bool fetch : {true, false}) {
        const CompositingWay way(fetch);
        SCOPED_TRACE(way.Name());
        root->Draw(1.0f, false); // paints the fills' colours
        root->Draw(1.0f, false);
        const auto edited = root->RT->ReadRGBA8();
        std::map<std::string, std::vector<std::uint8_t>> own;
        for (const char* g : GetParam().undrawn) own[g] = made.at(g)->RT->ReadRGBA8();
        services.IsExporting = [] { return true; };
        const std::string trace = DrawOverMagentaGroups(made);
        services.IsExporting = [] { return false; };
        EXPECT_TRUE(root->RT->ReadRGBA8() == edited) << trace;
        EXPECT_TRUE(DrewInto(trace, "Root")) << trace;
        for (const char* g : GetParam().undrawn) EXPECT_FALSE(DrewInto(trace, g)) << g << "\n" << trace;
        for (const char* g : GetParam().drawn) EXPECT_TRUE(DrewInto(trace, g)) << g << "\n" << trace;
        // A layer's own redraw after the export composites the targets it left undrawn.
        made.at(GetParam().items.back().name)->Draw(1.0f, false);
        EXPECT_TRUE(root->RT->ReadRGBA8() == edited);
        for (const char* g : GetParam().undrawn) EXPECT_TRUE(made.at(g)->RT->ReadRGBA8() == own[g]) << g;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayedGroups, ::testing::ValuesIn(kPlayed));

// A zoomed view reads the root's picture filtered: while playing the root's target is drawn and
// blitted as in the editor, and the frame is the editor's.
TEST_F(PlayedGroups, AZoomedViewIsDrawnFromTheRootsTarget) {
    SetResolution(256, 144);
    Build(kPlayed[0].items);
    Prepare();
    auto view = Quorvel::OpenProject::Current().Output->Transform();
    view->Scale()->Set(glm::vec2(1.5f), false);
    view->Pos()->Set(glm::vec2(0.45f, 0.55f), false);
    root->Draw(1.0f, false);
    root->Draw(1.0f, false);
    const auto edited = Output();
    QvTest::LivePreview preview;
    preview.Play();
    root->Draw(1.0f, false);
    Quorvel::Renderer::RenderTrace::Start();
    root->Draw(1.0f, false);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
    EXPECT_TRUE(DrewInto(trace, "Root")) << trace;
    EXPECT_FALSE(DrewInto(trace, "G")) << trace;
    EXPECT_NE(trace.find("Blit Root -> Output"), std::string::npos) << trace;
    EXPECT_EQ(Output(), edited);
}

// With layers in the 3D scene, its sky and its lens flare drawn into the root after the walk, the root's run is
// drawn into the root first and the played frame is the one the played frame drawing every own
// target gives (played 3D frames are drafts, so the editor's frame is not the measure).
TEST_F(PlayedGroups, The3DScenesSkyDrawsOverTheRootsRunFirst) {
    SetResolution(256, 144);
    auto made = Build(kPlayed[0].items);
    made.at("5")->Transform()->Enable3D = true;
    auto settings = root->GetProp<Quorvel::Data::Data3DSettings>();
    settings->GetParam("_skybox2/_enable")->Set(1.0f, false);
    settings->GetParam("_skybox2/_type")->Set(1.0f, false);
    settings->GetParam("_lensflare/_enable")->Set(1.0f, false);
    Prepare();
    root->Draw(1.0f, false);
    QvTest::LivePreview preview;
    preview.Play();
    Quorvel::Renderer::RTNode::DrawingOwnTargets = true;
    root->Draw(1.0f, false);
    root->Draw(1.0f, false);
    Quorvel::Renderer::RTNode::DrawingOwnTargets = false;
    const auto owned = Output();
    Quorvel::Renderer::RenderTrace::Start();
    root->Draw(1.0f, false);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
    EXPECT_FALSE(DrewInto(trace, "G")) << trace;
    EXPECT_TRUE(DrewInto(trace, "Root")) << trace;
    EXPECT_TRUE(Output() == owned) << trace;
    ExpectPixelNear(OutPixel(0, 0), {0, 0, 0, 255}, 255); // the frame is drawn
}
