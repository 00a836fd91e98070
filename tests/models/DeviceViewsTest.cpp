// The device mock-ups: the screen picture and its target, the transform each kind gives its
// shader, the laptop's lid, the camera's placement and the second phone's materials.
#include "engine/gpu/Material.h"
#include "model/ProjectConfig.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/mesh/Mesh.h"
#include "gpu/GpuTestContext.h"
#include "model/params/PEnum.h"
#include "models/LayerFixture.h"
#include "props/models/DataViewModel.h"
#include "props/models/ViewModelCamera.h"
#include "props/models/ViewModelLaptop.h"
#include "props/models/ViewModelOldTV.h"
#include "props/models/ViewModelPhone.h"
#include "props/models/ViewModelPhone2.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

using namespace Quorvel::Models;
using Quorvel::Data::AEParam;
using Quorvel::Data::EParam;

namespace {
// The value v fills both Float and the two components of Vec2, so a scale made with 1 becomes (1,
// 1). Four enum names give the choices 0 to 3 that the material test steps through.
std::shared_ptr<AEParam> Par(const char* name, const char* group, EParam type, float v = 0) {
    auto p = std::make_shared<AEParam>();
    p->Name = name;
    p->Group = group;
    p->Type = type;
    p->Float = v;
    p->FloatMax = 4;
    p->Vec2Min = glm::vec2(-4);
    p->Vec2Max = glm::vec2(4);
    p->Vec2 = glm::vec2(v);
    p->Enums = {"a", "b", "c", "d"};
    return p;
}
} // namespace

class DeviceViews : public LayerTest {
protected:
    template <class V>
    std::shared_ptr<Quorvel::Data::DataViewModel> Bind(V& view, const Quorvel::Data::AEParamList& pars,
                                                       const char* name) {
        // The order matters to the callers: the parameter list is in place before the data is
        // created for the view, and the data is on the layer's Props before SetData ties the two
        // to the view. The data is returned so that a test can change its parameters afterwards.
        view.Params = pars;
        auto data = view.CreateData(name, layer.get());
        layer->Props->push_back(data);
        view.SetData(layer.get(), data);
        return data;
    }
};

TEST_F(DeviceViews, EachKindGivesItsTransformShaderItsOwnOffsetAndScale) {
    const glm::vec2 o(0.1f, 0.2f), s(2.0f, 3.0f);
    const float W = 1280, H = 720;
    // The same offset and scale go through each kind. The laptop flips y and the old TV passes
    // both through. The phone flips y, stretches it by the aspect (-3 * 1280 / 720 = -5.33) and
    // adds 0.25 to the x offset; the second phone scales y alike but takes a fifth of the offset,
    // 0.1 becoming 0.02.
    const struct {
        const char* kind;
        ViewModelDevice::Transform got, want;
    } cases[] = {{"laptop", ViewModelLaptop().MapTransform(o, s, W, H), {{0.1f, 0.2f}, {2.0f, -3.0f}}},
                 {"old tv", ViewModelOldTV().MapTransform(o, s, W, H), {{0.1f, 0.2f}, {2.0f, 3.0f}}},
                 {"phone", ViewModelPhone().MapTransform(o, s, W, H), {{0.35f, 0.2f}, {2.0f, -3.0f * W / H}}},
                 {"phone 2", ViewModelPhone2().MapTransform(o, s, W, H), {{0.02f, 0.04f}, {2.0f, -3.0f * W / H}}}};
    for (const auto& c : cases) {
        // One distance checks both components at once.
        EXPECT_NEAR(glm::distance(c.got.offset, c.want.offset), 0.0f, 1e-6f) << c.kind;
        EXPECT_NEAR(glm::distance(c.got.scale, c.want.scale), 0.0f, 1e-5f) << c.kind;
    }
    EXPECT_EQ(ViewModelOldTV().ScreenSize(), glm::ivec2(3200, 3200));
    EXPECT_FALSE(ViewModelCamera().MapsPicture());
    EXPECT_TRUE(ViewModelPhone().MapsPicture());
}

TEST_F(DeviceViews, WithoutAPickTheDefaultPictureShowsAndNoScreenTargetIsMade) {
    // Nothing is picked for _model_tex, so Picture() has to fall back to DefaultTex, and binding
    // alone must not create a target.
    ViewModelPhone phone;
    phone.DefaultTex = Engine::Texture2D::Create(2, 2);
    Bind(phone,
         {Par("_model_tex", "", EParam::TexPicker), Par("_tex_offset", "", EParam::Vector2),
          Par("_tex_scale", "", EParam::Vector2, 1), Par("_metallic", "", EParam::Float),
          Par("_smoothness", "", EParam::Float)},
         "view_model_phone");
    EXPECT_EQ(phone.Picture(), phone.DefaultTex);
    EXPECT_EQ(phone.ScreenTarget(), nullptr);
}

TEST_F(DeviceViews, TheScreenTargetFollowsTheRenderSize) {
    // The target lives on the GPU, so the shared context must exist before one is asked for.
    ASSERT_NE(QvTest::SharedGfx(), nullptr);
    ViewModelPhone phone;
    Bind(phone, {Par("_model_tex", "", EParam::TexPicker)}, "view_model_phone");
    int w = 0, h = 0;
    Quorvel::ProjectConfig::Instance().GetRes(w, h, true);
    phone.CheckCreateTempTex();
    ASSERT_NE(phone.ScreenTarget(), nullptr);
    EXPECT_EQ(phone.ScreenTarget()->Width(), w);
    // Holding the first target keeps it alive, so a newly made one could not reuse its address and
    // pass the comparison by chance.
    auto first = phone.ScreenTarget();
    phone.CheckCreateTempTex();
    EXPECT_EQ(phone.ScreenTarget(), first) << "the same size keeps the target";
}

TEST_F(DeviceViews, TheLaptopLidOpensWithTheAnimation) {
    // The input is clamped to 0..1 and then spread over 180 degrees: 0.5 gives -90 + 0.5 * 180 =
    // 0, while -0.5 and 3 stay at the ends, -90 and 90.
    for (auto [a, deg] : {std::pair{-0.5f, -90.0f}, std::pair{0.0f, -90.0f}, std::pair{0.5f, 0.0f},
                          std::pair{1.0f, 90.0f}, std::pair{3.0f, 90.0f}})
        EXPECT_FLOAT_EQ(ViewModelLaptop::LidAngle(a), deg) << a;
    // The half turn takes (1, 0, 0) to (-1, 0, 0), and the move then adds (0, -0.68, 2). Moving
    // first would let the turn flip the move's z as well, ending at z = -2.
    const glm::vec4 p = ViewModelCamera().Placement() * glm::vec4(1, 0, 0, 1);
    EXPECT_NEAR(glm::distance(glm::vec3(p), glm::vec3(-1.0f, -0.68f, 2.0f)), 0.0f, 1e-5f)
        << "the camera turns half about y, then moves";
}

TEST_F(DeviceViews, TheSecondPhonesTypeChoosesThePartsMaterials) {
    ViewModelPhone2 phone;
    Engine::Material standard(nullptr), reflection(nullptr);
    // The number in _which only marks the material, so that the loop below can tell which one
    // GetMat handed out for a part.
    standard.SetInt("_which", 1);
    reflection.SetInt("_which", 2);
    // Each of the 16 parts gets its own copy of the standard material, while a single reflection
    // material serves them all.
    for (int i = 0; i < 16; ++i) phone.StandardMaterials.push_back(std::make_shared<Engine::Material>(standard));
    phone.ReflectionMaterial = std::make_shared<Engine::Material>(reflection);
    auto data = Bind(phone, {Par("_model_tex", "", EParam::TexPicker), Par("_type", "_material", EParam::Enum)},
                     "view_model_phone2");
    // These eight parts stay standard under the mixed types 1 and 2; the other eight, such as 0, 1
    // and 6, turn to the reflection.
    const std::vector<int> keepsStandard = {2, 3, 4, 5, 7, 8, 10, 12};
    for (int type : {0, 1, 2, 3}) {
        // The type changes after binding and the view is not bound again, so GetMat must follow
        // the parameter's current value.
        data->Get<Quorvel::Data::PEnum>("_material/_type")->Set(static_cast<float>(type), false);
        for (size_t idx = 0; idx < 16; ++idx) {
            const bool kept = std::find(keepsStandard.begin(), keepsStandard.end(), static_cast<int>(idx)) !=
                              keepsStandard.end();
            // Type 0 expects standard everywhere and type 3 reflection everywhere. In between the
            // part decides: under type 1, part 2 wants 1 and part 0 wants 2.
            const int want = type == 0 ? 1 : type == 3 ? 2 : kept ? 1 : 2;
            EXPECT_EQ(phone.GetMat(idx).GetInt("_which"), want) << "type " << type << " part " << idx;
        }
    }
}
