#include "model/nodes/Data3DSettings.h"

#include "model/params/ParamTable.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(Data3DSettings, "Quorvel.Data.Data3DSettings", NData) {
    b.FieldAs("SfmData", &Data3DSettings::SfmData, "Quorvel.Data.SfmData");
}

Data3DSettings::Data3DSettings() = default;

Data3DSettings::Data3DSettings(Logic::NodeBase* node) : NData(node) {
    const glm::vec3 m1(-1.0f), p1(1.0f);
    using Pick = PEnum::EPickFilter;
    ParamTable t(*this);

    auto camera = t.List("_global_camera");
    camera.Self().Expanded();
    camera.Vec3("_position", glm::vec3(0.0f, 0.0f, -1.0f), m1, p1);
    camera.Vec3("_rotation", glm::vec3(0.0f), m1, p1);
    camera.Float("_field_of_view", 60.0f, 0.0f, 180.0f).Clamp();
    camera.Picker("_link_with", Pick::ThreeD).Influence();

    auto sky = t.SwitchedList("_skybox2");
    sky.Self().Help("panoramic.html");
    sky.Choice("_type", 0, {"_Panoramic", "_Gradient"});
    sky.Picker("_panoramic_texture", Pick::Video | Pick::Image).Influence().ShownWhen("_type", {0});
    sky.Float("_rotation", 0.0f, 0.0f, 360.0f).Cycle(360.0f).ShownWhen("_type", {0});
    sky.Color("_color1", Color(1, 0, 0, 1)).ShownWhen("_type", {1});
    sky.Color("_color2", Color(0, 0, 1, 1)).ShownWhen("_type", {1});
    sky.Vec3("_amount", glm::vec3(0.0f, 0.6f, 0.0f), m1, p1).ShownWhen("_type", {1});
    sky.Float("_power", 1.0f, 0.0f, 5.0f).ShownWhen("_type", {1});

    auto flare = t.SwitchedList("_lensflare");
    flare.Vec2("_sun_pos", glm::vec2(0.5f, 0.3f), glm::vec2(0.0f), glm::vec2(1.0f));
    flare.Color("_color", Color::White());
    flare.Float("_sun_size", 1.0f, 0.0f, 5.0f);
    flare.Float("_sun_shaft", 1.0f, 0.0f, 5.0f);
    flare.Float("_iris", 2.0f, 0.0f, 5.0f);

    auto blur = t.SwitchedList("_motion_blur");
    blur.Float("_amount", 1.0f, 0.0f, 5.0f).Clamp();
    blur.Float("_samples", 32.0f, 4.0f, 32.0f).Clamp().SnapToInt();

    auto light = t.List("_lighting");
    light.Color("_color", Color::White());
    light.Float("_intensity", 1.7f, 0.0f, 10.0f).Clamp();
    light.Vec3("_direction", glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f), glm::vec3(1.0f));
}

void Data3DSettings::AssignTo(NData& ret) const {
    NData::AssignTo(ret);
    if (auto* t = dynamic_cast<Data3DSettings*>(&ret)) t->SfmData = SfmData;
}

void Data3DSettings::ResetParameters() {
    NData::ResetParameters();
    SfmData.reset();
}

std::shared_ptr<NData> Data3DSettings::CreateInstanceForClone() const { return std::make_shared<Data3DSettings>(Node); }

} // namespace Quorvel::Data
