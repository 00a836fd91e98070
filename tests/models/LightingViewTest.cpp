// The lighting model's own parameters and what it writes into its shared material.
#include "engine/gpu/CubeTexture.h"
#include "engine/gpu/Material.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "props/models/DataViewModel.h"
#include "props/models/ViewModelLighting.h"
#include "models/LayerFixture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using Quorvel::Models::ViewModelLighting;

using LightingView = LayerTest;

TEST_F(LightingView, ItsParametersAreMadeInOrderWithTheirDefaults) {
    ViewModelLighting view;
    auto data = view.CreateData("view_model_lighting", layer.get());
    std::vector<std::string> keys;
    // Params is walked in its own order and compared as a list, so moving a parameter fails the
    // test just as a missing one does.
    for (auto& [k, v] : data->Params) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"_model_tex", "_tex_scale", "_tex_offset", "_material", "_matcap_texture",
                                              "_environment_texture", "_panoramic_texture", "_light_direction",
                                              "_reflection", "_diffusion", "_reflection_mode", "_opacity", "_tint"}));
    // The default comes back as given, not clamped into the range.
    EXPECT_EQ(data->Get<Quorvel::Data::PVector2>("_tex_offset")->EvalVec2(), glm::vec2(-0.45f, 0.25f))
        << "the default x lies below the range";
    EXPECT_EQ(data->Get<Quorvel::Data::PEnum>("_material")->Style, 0);
}

TEST_F(LightingView, TheMaterialGetsTheLookOfTheChosenLighting) {
    ViewModelLighting view;
    auto data = view.CreateData("view_model_lighting", layer.get());
    // SetData hands the view its layer and parameters, and has to come before SetMaterial, which
    // writes from them.
    view.SetData(layer.get(), data);
    Engine::Material mat(nullptr);
    ASSERT_TRUE(view.SetMaterial(mat));
    EXPECT_EQ(mat.GetInt("_material", -1), 0);
    EXPECT_NE(mat.GetTexture("_mat_cap"), nullptr) << "matcap M0";
    EXPECT_FLOAT_EQ(mat.GetFloat("_diffusion"), 0.5f);
    // The fallback of ones differs from the expected zeros, so a material without a tint cannot
    // pass.
    EXPECT_EQ(mat.GetVector("_tint", glm::vec4(1)), glm::vec4(0.0f));
    // (0, 0.1, 0) turns the light by 36 degrees about the vertical axis.
    const glm::mat4 expect = glm::rotate(glm::mat4(1.0f), glm::radians(36.0f), glm::vec3(0, 1, 0)) *
                             glm::inverse(layer->GetWorldTransMat3D(layer->CCurTime));
    // The expected matrix first takes world space into the layer's, then turns it; 0.1 of a full
    // turn is 36 degrees. Swapping the two factors would give another matrix once the layer is
    // moved or rotated.
    const auto* found = mat.Properties().Find("_WorldToObject");
    ASSERT_NE(found, nullptr);
    const glm::mat4 got = std::get<glm::mat4>(*found);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], expect[c][r], 1e-5f);

    // SetData is not called again: SetMaterial has to read the parameter's current value each
    // time.
    data->Get<Quorvel::Data::PEnum>("_material")->Set(1.0f, false, false);
    Engine::Material env(nullptr);
    view.SetMaterial(env);
    // This compares identity, not content, so the view and the test must get the same texture for
    // the same path.
    EXPECT_EQ(env.GetTexture("_cube"), Engine::CubeTexture::Load("CubeMap/E0"));

    // A prop made without the view's parameters (a thumbnail's) writes nothing.
    ViewModelLighting bare;
    // The empty parameter list makes SetMaterial return false, and the material must stay without
    // even the "_material" property.
    bare.SetData(layer.get(), std::make_shared<Quorvel::Data::DataViewModel>("view_model_lighting", layer.get(),
                                                                             Quorvel::Data::AEParamList{}));
    Engine::Material none(nullptr);
    EXPECT_FALSE(bare.SetMaterial(none));
    EXPECT_FALSE(none.HasProperty("_material"));
}
