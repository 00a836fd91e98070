#pragma once
// Keys its layer by colour: pixels whose hue, saturation and value lie within ranges around a
// colour picked from the layer's image remain, the rest become transparent; an optional refine
// (denoise, blur) and fill colour clean the result.
#include "model/params/NData.h"
#include "render/IRenderProperty.h"

namespace Quorvel::Data {

class DataColorMask : public NData, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataColorMask)
    static constexpr const char* kMenuPath = "_NewProp/_Mask/_ColorMask";
    DataColorMask() = default;
    explicit DataColorMask(Logic::NodeBase* node);

    void OnFixRef(Logic::NodeBase* node) override;
    std::string GetEditor() const override { return "Prefab/UI/Mireva/ColorMask"; }
    // The picked colour's hue, saturation and value become the centres of the three ranges.
    void OnSetColor(const std::string& key, EDataChange change);

    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::ColorMask; }

private:
    void InstallColorCallback();
};

} // namespace Quorvel::Data
