#pragma once
// The content-and-style prop of a 2D text layer: font choice, text, size and spacing, fill, four
// style effects (outline, glow, drop shadow, bevel), text-box margins and alignment, atlas quality
// and a one-shot command that adds a ready-made per-character animation. The layer's view reads
// it every frame; ApplyToMaterial writes the style into the text material.
#include "engine/gpu/Material.h"
#include "model/params/NData.h"
#include "render/IRenderProperty.h"

namespace Quorvel::Logic {
class NodeViewText2;
}

namespace Quorvel::Data {

class DataText2 : public NData, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataText2)
    DataText2();
    explicit DataText2(Logic::NodeBase* node);

    // The characters of "_text" the current font cannot supply, in the order found (saved).
    std::string MissingCharacters;
    bool AllowDelete() const override { return false; }
    void OnFixRef(Logic::NodeBase* node) override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

    // The style at the layer-local `time` into `mat`; `is3D`: the layer renders in the 3D pipeline.
    void ApplyToMaterial(Engine::Material& mat, float time, bool is3D);
    // The change callback of every parameter (lists pass it to their members under bare keys).
    void OnDataChanged(const std::string& name, EDataChange change);

    // The only presets "_add_animation_preset" may name.
    static bool IsBuiltInAnimationPreset(const std::string& option);

    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override { return nullptr; }
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::ViewRender; }

    Logic::NodeViewText2* FillText() const { return fillText_; }

private:
    void BindCallbacks();
    void RefreshFont();
    Logic::NodeViewText2* fillText_ = nullptr; // not saved
    int fontShadow_ = 0;                       // the shadow switch the last font build used
};

} // namespace Quorvel::Data
