/*
 * Holds the parameters of a 3D model layer and forwards them to the shader. The constructor fills
 * them from the view's template; an imported model gets its material and animation lists from
 * AddImportedModelParams. FitAnimationList later adapts a stored animation list to the number of
 * states the model has now. Both build that list through the same helper, so its layout is defined
 * once.
 */
#include "props/models/DataViewModel.h"

#include "model/params/ParamRead.h"
#include "core/Config.h"
#include "core/Extension.h"
#include "engine/gpu/RenderTexture.h"
#include "model/params/PEnum.h"
#include "model/params/ParamTable.h"
#include "props/models/ModelParams.h"
#include "props/models/ViewModel.h"

#include <algorithm>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataViewModel, "Quorvel.Data.DataViewModel", NData) { b.Field("Name", &DataViewModel::Name); }

DataViewModel::DataViewModel(const std::string& name, Logic::NodeBase* node, const AEParamList& pars)
    : NData(node), Name(name) {
    AEParam::ToProp(pars, *this);
}

std::string DataViewModel::GetName() const { return Extension::LocString("_" + Name); }

std::pair<std::string, int> DataViewModel::GetWarningInfo() const {
    // The notice is limited to these three models and appears only while "_model_tex" is not 0;
    // otherwise the text is empty.
    const bool named = Name == "view_model_camera" || Name == "view_model_phone2" || Name == "view_model_laptop";
    if (named && Data::FloatOf(*this, "_model_tex") != 0.0f)
        return {Extension::LocString("_info_model_tex_transform"), 0};
    return {"", 0};
}

void DataViewModel::ResetForPlaying() {
    if (View) View->ResetForPlaying();
}

void DataViewModel::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    // The cast gives null when the source is not a render texture, and the parameters are then
    // handed that null.
    auto* src = dynamic_cast<Engine::RenderTexture*>(source.TextureRef().get());
    for (auto& [key, p] : Params)
        if (p) p->SetShader(&cmd, src);
}

namespace {
// One option per animation state: "Animation 1", "Animation 2", ...
Options StateOptions(int states) {
    Options options;
    for (int i = 1; i <= states; ++i) options.push_back(Extension::LocString("_animation") + " " + std::to_string(i));
    return options;
}
// "_animation" with "_enable", the state to play and how far into it, after the prop's lists.
void AddAnimationList(DataViewModel& prop, int states, bool on, int state) {
    ParamTable t(prop);
    auto a = t.SwitchedList("_animation", "_enable", on);
    // The upper bound is states - 1, so states must be at least 1, which each caller checks first.
    // A stored clip 5 in a model with 3 states becomes index 2, the last one.
    a.Choice("_animation", std::clamp(state, 0, states - 1), StateOptions(states)).Influence(EParamInfluencer::None);
    a.Float("_evolution", 0, 0, 1).Clamp();
}
} // namespace

void DataViewModel::FitAnimationList(int animationStates) {
    const auto list = GetParam("_animation");
    if (!list) {
        if (animationStates > 0) AddAnimationList(*this, animationStates, false, 0);
        return;
    }
    // A list of this version keeps its keys; a model file replaced by one with other clips
    // changes only the options.
    if (auto choice = Get<PEnum>("_animation/_animation"); animationStates > 0 && choice) {
        // Max moves together with the options: 3 states give a highest index of 2.
        choice->Enums = StateOptions(animationStates);
        choice->Max = static_cast<float>(animationStates - 1);
        return;
    }
    // Both values are read before the list is erased, so that the rebuilt one keeps the switch and
    // the chosen clip.
    const bool on = BoolOf(*this, "_animation/_enable");
    const int clip = IntOf(*this, "_animation/_clip");
    Params.erase("_animation");
    if (animationStates > 0) AddAnimationList(*this, animationStates, on, clip);
}

void DataViewModel::AddImportedModelParams(int animationStates) {
    constexpr auto kNone = EParamInfluencer::None;
    ParamTable t(*this);
    auto m = t.List("_material");
    // The numbers given to ShownWhen are positions in this list, so 0 is "_Default" and 3 is
    // "_ReflectionPanoramic". Inserting an option before the end would shift which parameters
    // appear, as well as the meaning of stored choices.
    m.Choice("_type", 0, {"_Default", "_MatCap", "_ReflectionEnvironment", "_ReflectionPanoramic"}).Influence(kNone);
    m.Float("_metallic", 0.2f, 0, 1).Clamp().ShownWhen("_type", {0});
    m.Choice("_lighting_textures", 1, Config::MatCapMaterials()).Influence(kNone).ShownWhen("_type", {1});
    m.Choice("_environment_texture", 2, Config::RelectionEnvMaterials()).Influence(kNone).ShownWhen("_type", {2});
    m.Picker("_panoramic_texture", PEnum::EPickFilter::Video | PEnum::EPickFilter::Image)
        .Influence(kNone)
        .ShownWhen("_type", {3});
    m.TexturePicker("_model_tex").ShownWhen("_type", {1, 2, 3});
    m.Vec3("_light_direction", {0, 0.1f, 0}, glm::vec3(0), glm::vec3(1)).ShownWhen("_type", {1, 2, 3});
    m.Float("_reflection", 1, 0, 2).AboveZero().ShownWhen("_type", {1, 2, 3});
    m.Float("_diffusion", 0.2f, 0, 1).Clamp().ShownWhen("_type", {1, 2, 3});
    m.Choice("_reflection_mode", 0, {"_Multiply", "_Add"}).Influence(kNone).ShownWhen("_type", {1, 2, 3});
    m.Color("_tint", 1, 1, 1, 1);
    // A model without states gets no animation list, and FitAnimationList keeps to the same rule;
    // a new list starts switched off at the first state.
    if (animationStates > 0) AddAnimationList(*this, animationStates, false, 0);
}

} // namespace Quorvel::Data
