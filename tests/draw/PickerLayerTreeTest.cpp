// The parameter pickers on the program's own layer tree (no stand-ins): a texture picker binds
// the picture of the layer it counts down to, and a path picker keeps the UID of the layer chosen.
#include "DrawFixture.h"

#include "engine/gpu/CommandBuffer.h"
#include "model/params/PEnum.h"
#include "model/params/ParamServices.h"

using namespace QvTest;

TEST_F(DrawTest, PickersFindTheirLayersInTheOpenProject) {
    auto below = Fill(root, {1, 0, 0, 1}, "Below");
    auto self = Fill(root, {0, 1, 0, 1}, "Self");
    auto blend = AddBlend(*self, 0);
    Prepare();

    Quorvel::Data::PEnum texture("_tex", 1, nullptr, blend.get());
    texture.IsTexturePicker = true;
    Engine::CommandBuffer cmd("picker");
    texture.SetShader(&cmd, nullptr);
    EXPECT_NE(cmd.Dump().find("SetGlobalTexture _tex = Below"), std::string::npos) << cmd.Dump();
    EXPECT_EQ(texture.GetPickedTexture(), below->RT);

    Quorvel::Data::PEnum path("_path", 0, nullptr, blend.get());
    path.IsPathPicker = true;
    const auto candidates = Quorvel::Data::ParamServices::Get().Tree.PathCandidates(path);
    ASSERT_EQ(candidates.size(), 2u) << "every layer of the project, without a filter";
    path.SetPickedID(1);
    EXPECT_FALSE(path.PickedID.empty());
    EXPECT_EQ(path.GetPickedNode(), candidates[0]);
    path.SetPickedID(0);
    EXPECT_EQ(path.GetPickedNode(), nullptr) << "the first entry is none";
}
