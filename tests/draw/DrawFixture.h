#pragma once
// A small project drawn for real: the headless GL context, a started render manager, the output
// group holding a fresh root, and a 64 x 36 render size (16:9 like the stand-in viewport).
#include "support/ProjectTree.h"
#include "app/App.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/StringTable/StringTable.h"
#include "engine/serial/Serializer.h"
#include "gpu/GpuTestContext.h"
#include "model/OpenProject.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/draw/DataBlend.h"
#include "model/nodes/draw/FrameDraw.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/params/ConstParams.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "project/FileManager.h"
#include "render/RenderManager.h"
#include "render/tasks/OwedPictures/OwedPictures.h"
#include "render/tasks/RenderTrace.h"
#include "support/ScratchDataFolder.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace QvTest {

using Quorvel::Logic::ENode;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeFill;
using Quorvel::Logic::NodeGroup;

// Layers draw at the preview size: half of a 128 x 72 project (the smallest custom size is 64).
constexpr int kW = 64;
constexpr int kH = 36;

class DrawTest : public QvTest::GpuTest {
protected:
    void SetUp() override {
        QvTest::GpuTest::SetUp();
        root = QvTest::ProjectTree::Open();
        Quorvel::Renderer::RenderManager::Start();
        Quorvel::OpenProject::Current().Output->Name = "Output";
        root->Name = "Root";
        SetResolution(2 * kW, 2 * kH);
        Quorvel::Renderer::RenderManager::SetRenderSizeSource(
            [](int& w, int& h) { Quorvel::ProjectConfig::Instance().GetRes(w, h, false); });
    }
    void TearDown() override {
        QvTest::ProjectTree::Close();
        Quorvel::Renderer::RenderManager::Stop();
        Quorvel::Renderer::RenderManager::SetRenderSizeSource(nullptr);
    }

    void SetResolution(int w, int h, NodeGroup* r = nullptr) {
        auto s = (r ? r : root.get())->GetProp<Quorvel::Data::DataProjectSetting>();
        auto res = std::dynamic_pointer_cast<Quorvel::Data::PResConst>(s->GetParam("_resolution"));
        res->SetWidth(static_cast<float>(w));
        res->SetHeight(static_cast<float>(h));
        for (const char* key : {"_preview_resolution", "_resolution_preset"})
            if (auto p = std::dynamic_pointer_cast<Quorvel::Data::ConstParam>(s->GetParam(key)))
                p->Set(std::string(key) == "_resolution_preset" ? 3.0f : 1.0f, false); // custom, 50%
    }

    // A solid-colour fill layer under `parent`, spanning [0, 10] s.
    std::shared_ptr<NodeFill> Fill(const std::shared_ptr<Node>& parent, const glm::vec4& color,
                                   const std::string& name) {
        auto n = Node::New<NodeFill>(NodeFill::kSolidColor, Quorvel::Data::Color{color.r, color.g, color.b, color.a});
        n->Name = name;
        parent->AddChild(n);
        return n;
    }
    std::shared_ptr<NodeGroup> Group(const std::shared_ptr<Node>& parent, const std::string& name) {
        auto g = Node::New<NodeGroup>(ENode::Normal);
        g->Name = name;
        parent->AddChild(g);
        return g;
    }
    static void Place(Node& n, glm::vec2 pos, glm::vec2 scale, float opacity = 1.0f, float rotation = 0.0f) {
        auto t = n.Transform();
        t->Pos()->Set(pos, false);
        t->Scale()->Set(scale, false);
        t->Rot()->Set(rotation, false);
        std::dynamic_pointer_cast<Quorvel::Data::PFloat>(t->GetParam("_opacity"))->Set(opacity, false);
    }
    static std::shared_ptr<Quorvel::Data::DataBlend> AddBlend(Node& n, int mode, float opacity = 1.0f) {
        auto b = std::make_shared<Quorvel::Data::DataBlend>(&n);
        b->Get<Quorvel::Data::PEnum>("_blend_mode")->Set(static_cast<float>(mode), false);
        b->Get<Quorvel::Data::PFloat>("_opacity")->Set(opacity, false);
        n.Props->push_back(b);
        return b;
    }
    // Makes the targets and names each after its layer (the dumps read them).
    void Prepare() {
        Quorvel::Logic::FrameDraw::PrepareTargets(false);
        std::vector<std::shared_ptr<Node>> all;
        Quorvel::OpenProject::Current().Output->GetAllChildren(all);
        all.push_back(Quorvel::OpenProject::Current().Output);
        for (auto& n : all) {
            if (n->RT) n->RT->SetName(n->Name);
            if (n->UIRT) n->UIRT->SetName(n->Name + ".thumb");
        }
    }
    // The root's 3D camera with a `fov` degree view, moved back so that the layer plane stays framed
    // as at the default 60 degrees: a narrow view draws the plane all but flat.
    void CameraView(float fov) {
        auto s = root->GetProp<Quorvel::Data::Data3DSettings>();
        s->Get<Quorvel::Data::PFloat>("_global_camera/_field_of_view")->Set(fov, false);
        const float back = std::tan(glm::radians(30.0f)) / std::tan(glm::radians(fov * 0.5f));
        s->Get<Quorvel::Data::PVector3>("_global_camera/_position")->Set(glm::vec3(0.0f, 0.0f, -back));
    }
    // The open project written to `name` below the test's scratch folder and read back from it as
    // the open project, as a person reopening it gets it.
    void Reopen(const std::string& name) {
        const auto file = QvTest::ScratchFile(name);
        std::ofstream(file) << Engine::Serial::Serialize(*root);
        std::string error;
        auto loaded = Quorvel::Project::FileManager::ReadProjectFile(file, &error);
        ASSERT_NE(loaded, nullptr) << error;
        ASSERT_TRUE(loaded->OnFixRef(&error)) << error;
        auto& project = Quorvel::OpenProject::Current();
        project.Output->Destroy();
        project.Output = Node::New<NodeGroup>(ENode::Normal);
        project.Output->AddChild(loaded);
        project.Root = loaded;
        root = loaded;
    }
    // The root drawn at 1 s with the render trace on: the trace.
    std::string TracedDraw() {
        Quorvel::Renderer::RenderTrace::Start();
        root->Draw(1.0f, false);
        return Quorvel::Renderer::RenderTrace::Stop();
    }
    // The 3D motion-blur passes in `trace`: depth, then motion vectors, then the colour drawn with
    // `colourMaterial`, each seen.
    static void ExpectMotionBlurPasses(const std::string& trace, const std::string& colourMaterial) {
        const auto depth = trace.find("DrawMesh sub 0 mat Quorvel/3D/depth");
        const auto motion = trace.find("DrawMesh sub 0 mat Quorvel/3D/motion_vector");
        const auto colour = trace.find("DrawMesh sub 0 mat " + colourMaterial);
        ASSERT_NE(depth, std::string::npos) << trace;
        ASSERT_NE(motion, std::string::npos);
        ASSERT_NE(colour, std::string::npos);
        EXPECT_LT(depth, motion);
        EXPECT_LT(motion, colour);
    }
    std::vector<std::uint8_t> Output() { return Quorvel::OpenProject::Current().Output->RT->ReadRGBA8(); }
    // A layer's own picture as a reader of it gets it: the editor keeps only the current layer's,
    // another's is drawn when asked for.
    static std::vector<std::uint8_t> OwnPicture(Node& n) {
        Quorvel::Renderer::OwedPictures::DrawOwnTarget(n);
        return n.RT->ReadRGBA8();
    }
    std::vector<int> OutPixel(int x, int y) { return QvTest::PixelAt(Output(), kW, x, y); }

    std::shared_ptr<NodeGroup> root;
};

} // namespace QvTest
