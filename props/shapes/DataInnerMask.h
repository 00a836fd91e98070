#pragma once
// The mask that an effect or colour prop carries (never in the layer's prop list): it confines
// where its owner acts, to a shape of the eight types or to the pixels of the owner's source whose
// hue, saturation and value lie within ranges (the colour key, option "_Color"). The owner writes
// "_use_inner_mask", calls SetShader and binds the drawn mask as "_Mask".
#include "props/shapes/ShapeMaskBase.h"

namespace Quorvel::Data {

class DataInnerMask : public ShapeMaskBase {
    QV_SERIAL_CLASS(DataInnerMask)
    DataInnerMask() = default; // the project reader supplies the parameters
    DataInnerMask(Logic::NodeBase* node, const std::vector<glm::vec2>& points);

    // The rows of the colour-key panel.
    static const std::vector<std::string>& ColorParams();
    // The type number of the colour key in the shader.
    static constexpr int kColorKeyType = 99;

    // The first prop of the layer whose mask this is; none.
    NData* Owner() const;
    // Canvas when the layer's last transform comes before the last prop holding this mask.
    ETransformSpace TransformSpace() const override;

    const ParamMap& GetUIParams() const override;
    void OnFixRef(Logic::NodeBase* node) override;
    void OnFetched(float wtime) override;
    std::string GetEditor() const override;
    void ResetParameters() override;
    void ResetResolution() override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::EffectMask; }

    // The change callback of "_set_color": the picked colour's hue, saturation and value become
    // the x of the three ranges.
    void OnSetColor(const std::string& key, EDataChange change);

    // What the owners' passes call (installed as the effect and colour mask hooks): the mask's
    // globals, and its coverage drawn by the shape generator.
    static void SetMaskShader(NData& mask, const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd);
    static std::string BeginMask(NData& mask, const Engine::RenderTargetIdentifier& source);

private:
    void InstallColorCallback();
};

} // namespace Quorvel::Data
