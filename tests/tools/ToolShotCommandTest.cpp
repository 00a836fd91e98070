// The shot verb with a canvas tool on: a saved 9:16 project with a shape, a mesh warp, a colour
// curve and a 3D layer pictured by the executable once per tool (pictures in the build's
// tool-shots/ for a person to look at), each differing from the picture without the tool; a
// tool the editor lacks, or one no layer has a prop for, fails with its reason.
#include "ToolFixture.h"

#include "engine/resources/Resources.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PEnum.h"
#include "model/params/PPath.h"
#include "project/FileManager.h"
#include "props/colour/DataColorCurve.h"
#include "props/mesh/DataMeshWarp.h"
#include "props/shapes/DataShape.h"
#include "support/ScratchDataFolder.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

namespace QvTest {
namespace {

struct Ran {
    int code = -1;
    std::string output;
};

Ran RunQuorvel(const std::string& args) {
    const auto log = ScratchFile("tool-shot.log");
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY QUORVEL_LOG_QUIET=1 '" + std::string(QuorvelBin()) +
                            "' " + args + " > '" + log.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(log);
    Ran r;
    r.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Pixels whose colour differs between two pictures of one size.
size_t Differing(const Engine::PixelImage& a, const Engine::PixelImage& b) {
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4)
        if (std::abs(a.pixels[i] - b.pixels[i]) + std::abs(a.pixels[i + 1] - b.pixels[i + 1]) +
                std::abs(a.pixels[i + 2] - b.pixels[i + 2]) >
            24)
            ++n;
    return n;
}

class ToolShotCommand : public ToolTest {
protected:
    // The project: a portrait project with a pen-tool circle that carries a mesh warp and a
    // colour curve, and a 3D rectangle beside it; saved, its folder returned.
    std::string SaveProject() {
        auto setting = Project().Root->GetProp<Quorvel::Data::DataProjectSetting>();
        setting->GetParam("_resolution_preset")->Set(1.0f, false); // 9:16
        ui->Step(4);
        auto pen = Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon);
        pen->Name = "Pen";
        Add(pen);
        auto shape = pen->GetProp<Quorvel::Data::DataShape>();
        shape->Get<Quorvel::Data::PEnum>("_shape_type")->Set(4.0f, false); // "_PenTool"
        auto path = shape->Get<Quorvel::Data::PPath>("_shape_path");
        path->Reset();
        path->MakeCircle();
        pen->Transform()->Scale()->Set(glm::vec2(0.6f), false);
        pen->Transform()->Rot()->Set(15.0f, false);
        for (PropPtr prop : {PropPtr(std::make_shared<Quorvel::Data::DataMeshWarp>(nullptr)),
                             PropPtr(std::make_shared<Quorvel::Data::DataColorCurve>(nullptr))}) {
            pen->Props->push_back(prop);
            prop->OnFixRef(pen.get());
            prop->OnAddedOrRemoved(true);
        }
        auto cube = Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon);
        cube->Name = "Card";
        cube->Transform()->Enable3D = true;
        Add(cube);
        ui->Step(4);
        EXPECT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, true));
        return setting->ProjectPath();
    }
    std::shared_ptr<Engine::PixelImage> Picture(const std::string& project, const std::string& name,
                                                const std::string& tool) {
        const std::string out = Shot(name);
        std::filesystem::remove(out);
        const Ran r = RunQuorvel("'" + project + "' --shot '" + out + "' --frames 3 --data-dir '" +
                                 ScratchFile("shot-data").string() + "'" + (tool.empty() ? "" : " --tool " + tool));
        EXPECT_EQ(r.code, 0) << tool << "\n" << r.output;
        return Engine::Resources::LoadImageFile(out);
    }
};

TEST_F(ToolShotCommand, EachToolIsOnInThePictureOfAPortraitProject) {
    const std::string project = SaveProject();
    ASSERT_FALSE(project.empty());
    auto plain = Picture(project, "cli-plain-9x16.png", "");
    ASSERT_NE(plain, nullptr);
    const char* tools[] = {"Trans", "Shape", "MeshWarp", "Trans3D", "ColorMonitor"};
    for (const char* tool : tools) {
        SCOPED_TRACE(tool);
        auto picture = Picture(project, std::string("cli-") + tool + "-9x16.png", tool);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->width, plain->width);
        // Handles, guide lines or the monitor's scopes over the preview.
        EXPECT_GT(Differing(*plain, *picture), 200u);
    }
}

TEST_F(ToolShotCommand, AToolTheEditorLacksOrNoLayerNeedsFailsWithItsReason) {
    const std::string project = SaveProject();
    const std::string data = ScratchFile("shot-data").string();
    const std::string out = Shot("cli-refused.png");
    struct Case {
        std::string tool, reason;
    } cases[] = {
        {"Magnet", "the editor has no canvas tool named Magnet"},
        {"PuppetTool", "no layer of the project has a prop that the tool PuppetTool edits"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(out);
        const Ran r = RunQuorvel("'" + project + "' --shot '" + out + "' --data-dir '" + data + "' --tool " + c.tool);
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(out)) << "no picture without the tool";
    }
    EXPECT_EQ(RunQuorvel("--shot '" + out + "' --tool").code, 2);
}

} // namespace
} // namespace QvTest
