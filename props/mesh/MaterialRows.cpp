/*
 * Adds the shared look rows and hands the list back, so that a prop can append its own rows to the
 * same "_material" list.
 */
#include "props/mesh/MaterialRows.h"

#include "core/Config.h"
#include "model/params/PEnum.h"

namespace Quorvel::Mesh {

Data::ParamTable AddMaterialList(Data::ParamTable& t, int matcap, int environment) {
    using Pick = Data::PEnum::EPickFilter;
    auto material = t.List("_material");
    material.Self().Help("panoramic.html");
    // The ShownWhen numbers below are positions in this list: 0 shows the matcap, 1 the
    // environment, 2 the panorama. Reordering the options would show the wrong rows.
    material.Choice("_type", 0, {"_MatCap", "_ReflectionEnvironment", "_ReflectionPanoramic"}).Influence();
    material.Choice("_matcap_texture", matcap, Config::MatCapMaterials()).Influence().ShownWhen("_type", {0});
    material.Choice("_environment_texture", environment, Config::RelectionEnvMaterials())
        .Influence()
        .ShownWhen("_type", {1});
    material.Picker("_panoramic_texture", Pick::Video | Pick::Image).Influence().ShownWhen("_type", {2});
    material.Vec3("_light_direction", glm::vec3(0.0f, 0.1f, 0.0f), glm::vec3(0.0f), glm::vec3(1.0f));
    return material;
}

} // namespace Quorvel::Mesh
