#include "model/nodes/draw/DataBlend.h"

#include "model/params/ParamTable.h"
#include "render/RenderManager.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataBlend, "Quorvel.Data.DataBlend", NData) {}

DataBlend::DataBlend() = default;

DataBlend::DataBlend(Logic::NodeBase* node) : NData(node) {
    ParamTable t(*this);
    t.Choice("_blend_mode", 0, BlendModes());
    t.Float("_opacity", 1.0f, 0.0f, 1.0f).Clamp();
}

const std::vector<std::string>& DataBlend::BlendModes() {
    static const std::vector<std::string> modes{"_Normal",      "_Dissolve",   "_Darken",          "_Multiply",
                                                "_ColorBurn",   "_LinearBurn", "_DarkerColor",     "_Lighten",
                                                "_Screen",      "_ColorDodge", "_LinearDoge(Add)", "_LighterColor",
                                                "_Overlay",     "_SoftLight",  "_HardLight",       "_VividLight",
                                                "_LinearLight", "_PinLight",   "_HardMix",         "_Difference",
                                                "_Exclusion",   "_Subtract",   "_Divide",          "_Hue",
                                                "_Saturation",  "_Color",      "_Luminosity"};
    return modes;
}

void DataBlend::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    auto* src = dynamic_cast<Engine::RenderTexture*>(source.TextureRef().get());
    for (auto& [key, p] : Params)
        if (p) p->SetShader(&cmd, src);
}

std::shared_ptr<Engine::Material> DataBlend::GetMaterial() { return Renderer::RenderManager::GetMat("blend"); }

std::shared_ptr<NData> DataBlend::CreateInstanceForClone() const { return std::make_shared<DataBlend>(Node); }

} // namespace Quorvel::Data
