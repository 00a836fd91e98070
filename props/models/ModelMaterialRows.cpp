/*
 * Adds the rows of the "_material" list, with "_type" first because the other rows are shown or
 * hidden by its value.
 */
#include "props/models/ModelMaterialRows.h"

#include "core/Config.h"
#include "model/params/PEnum.h"

namespace Quorvel::Data {

void AddModelMaterialRows(ParamTable& m) {
    constexpr auto kNone = EParamInfluencer::None;
    // ShownWhen and MaterialLook::Apply refer to these choices by position, 0 to 3, so a new kind
    // belongs at the end; one put in the middle would shift the meaning of the later numbers.
    m.Choice("_type", 0, {"_Normal", "_MatCap", "_ReflectionEnvironment", "_ReflectionPanoramic"}).Influence(kNone);
    m.Choice("_lighting_textures", 1, Config::MatCapMaterials()).Influence(kNone).ShownWhen("_type", {1});
    m.Choice("_environment_texture", 2, Config::RelectionEnvMaterials()).Influence(kNone).ShownWhen("_type", {2});
    m.Picker("_panoramic_texture", PEnum::EPickFilter::Video | PEnum::EPickFilter::Image)
        .Influence(kNone)
        .ShownWhen("_type", {3});
    m.Vec3("_light_direction", {0, 0.1f, 0}, glm::vec3(0), glm::vec3(1)).ShownWhen("_type", {1, 2, 3});
    m.Float("_reflection", 2, 0, 2).AboveZero().ShownWhen("_type", {1, 2, 3});
    m.Float("_diffusion", 0.2f, 0, 1).Clamp().ShownWhen("_type", {1, 2, 3});
    m.Choice("_reflection_mode", 0, {"_Multiply", "_Add"}).Influence(kNone).ShownWhen("_type", {2, 3});
}

} // namespace Quorvel::Data
