#include "ParamFixtures.h"

#include "engine/gpu/CommandBuffer.h"
#include "gpu/GpuTestContext.h"

#include <map>

using namespace QvTest;
using Quorvel::Logic::NodeBase;

namespace {

// A parent with three layers (index 0 at the bottom); the prop sits on the third, which has
// two children of its own. Each layer has a named picture and thumbnail target.
class PickerTest : public ParamTest {
protected:
    void SetUp() override {
        ParamTest::SetUp();
        ASSERT_NE(QvTest::SharedGfx(), nullptr) << "no headless GL context";
        for (int i = 0; i < 3; ++i) siblings.push_back(std::make_shared<FakeNode>());
        siblings[2] = node; // the prop's layer
        for (int i = 0; i < 2; ++i) children.push_back(std::make_shared<FakeNode>());
        auto name = [&](NodeBase* n, const std::string& label) {
            for (bool thumb : {false, true}) {
                auto rt = Engine::RenderTexture::Create(4, 4);
                ASSERT_TRUE(rt);
                rt->SetName(label + (thumb ? "_ui" : "_rt"));
                targets[{n, thumb}] = rt;
            }
            uids[n] = "uid-" + label;
        };
        for (int i = 0; i < 3; ++i) name(siblings[i].get(), "s" + std::to_string(i));
        for (int i = 0; i < 2; ++i) name(children[i].get(), "c" + std::to_string(i));

        auto& t = ParamServices::Get().Tree;
        t.Siblings = [this](const NodeBase& n) {
            LayerTreeServices::Layers out;
            if (&n == node.get())
                for (auto& s : siblings) out.push_back(s.get());
            return out;
        };
        t.Children = [this](const NodeBase& n) {
            LayerTreeServices::Layers out;
            if (&n == node.get())
                for (auto& c : children) out.push_back(c.get());
            return out;
        };
        t.InRange = [this](const NodeBase& n, float) { return &n != outOfRange; };
        t.Target = [this](const NodeBase& n, bool thumb) { return targets[{&n, thumb}]; };
        t.IsViewModel = [this](const NodeBase&) { return viewModel; };
        t.Checker = [this] { return std::static_pointer_cast<Engine::Texture>(checker); };
        t.PathCandidates = [this](const PEnum&) {
            LayerTreeServices::Layers out = {siblings[0].get(), children[1].get()};
            return out;
        };
        t.UID = [this](const NodeBase& n) { return uids[&n]; };
        t.FindByUID = [this](const std::string& uid) -> NodeBase* {
            for (auto& [n, u] : uids)
                if (u == uid) return const_cast<NodeBase*>(n);
            return nullptr;
        };
        checker = Engine::RenderTexture::Create(2, 2);
        checker->SetName("checker");
    }

    std::string Bind(PEnum& picker) {
        Engine::CommandBuffer cmd("test");
        picker.SetShader(&cmd, nullptr);
        return cmd.Dump();
    }

    std::vector<std::shared_ptr<FakeNode>> siblings, children;
    std::map<std::pair<const NodeBase*, bool>, std::shared_ptr<Engine::RenderTexture>> targets;
    std::map<const NodeBase*, std::string> uids;
    const NodeBase* outOfRange = nullptr;
    bool viewModel = false;
    std::shared_ptr<Engine::RenderTexture> checker;
};

} // namespace

TEST_F(PickerTest, TexturePickerBindsTheLayerItCountsDownTo) {
    PEnum picker("_tex", 0, nullptr, prop.get());
    picker.IsTexturePicker = true;
    EXPECT_EQ(Bind(picker),
              "SetGlobalInt _tex_self_picked = 0\nSetGlobalTexture _tex = s2_rt\nSetGlobalInt _tex_self_picked = 1\n");
    viewModel = true;
    EXPECT_EQ(
        Bind(picker),
        "SetGlobalInt _tex_self_picked = 0\nSetGlobalTexture _tex = checker\nSetGlobalInt _tex_self_picked = 1\n");
    struct Case {
        float value;
        const char* bound;
    };
    for (Case c : {Case{1, "s1_rt"}, Case{2, "s0_rt"}, Case{5, "s0_rt"}}) {
        picker.Value = c.value;
        EXPECT_EQ(Bind(picker),
                  std::string("SetGlobalInt _tex_self_picked = 0\nSetGlobalTexture _tex = ") + c.bound + "\n")
            << c.value;
    }
    // Out of its time range the picked layer's thumbnail is cleared and bound instead.
    outOfRange = siblings[0].get();
    EXPECT_EQ(Bind(picker), "SetGlobalInt _tex_self_picked = 0\nSetRenderTarget s0_ui\n"
                            "ClearRenderTarget color (0,0,0,0)\nSetGlobalTexture _tex = s0_ui\n");
    // A path picker binds nothing; a plain choice binds its index.
    PEnum path("_path", 1, nullptr, prop.get());
    path.IsPathPicker = true;
    EXPECT_EQ(Bind(path), "");
    PEnum plain("_mode", 1, std::vector<std::string>{"a", "b"}, nullptr, prop.get());
    EXPECT_EQ(Bind(plain), "SetGlobalInt _mode = 1\n");
}

TEST_F(PickerTest, PickedTextureCountsChildrenFromTheTopThenSiblings) {
    PEnum picker("_tex", 0, nullptr, prop.get());
    EXPECT_EQ(picker.GetPickedTexture(), nullptr); // not a texture picker
    picker.IsTexturePicker = true;
    struct Case {
        float value;
        const char* label;
    };
    // k 1..2: child (2 - k) counted from the top; larger k: sibling (2 + 2 - k), clamped.
    for (Case c :
         {Case{0, "s2_rt"}, Case{1, "c1_rt"}, Case{2, "c0_rt"}, Case{3, "s1_rt"}, Case{4, "s0_rt"}, Case{9, "s0_rt"}}) {
        picker.Value = c.value;
        auto t = picker.GetPickedTexture();
        ASSERT_TRUE(t) << c.value;
        EXPECT_EQ(t->Label(), c.label) << c.value;
    }
}

TEST_F(PickerTest, PathPickerStoresTheCandidatesUID) {
    PEnum picker("_target", 0, nullptr, prop.get());
    picker.IsPathPicker = true;
    picker.SetPickedID(2);
    EXPECT_EQ(picker.PickedID, "uid-c1");
    EXPECT_EQ(picker.GetPickedNode(), children[1].get());
    picker.SetPickedID(1);
    EXPECT_EQ(picker.GetPickedNode(), siblings[0].get());
    for (int index : {0, 3, -1}) {
        picker.SetPickedID(index);
        EXPECT_EQ(picker.PickedID, "") << index;
        EXPECT_EQ(picker.GetPickedNode(), nullptr);
    }
}
