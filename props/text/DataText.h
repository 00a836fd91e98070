#pragma once
// The first-generation 2D text prop (layers of old projects and the "_NewNode/_Text" menu): font,
// text, style, size, alignment, spacing, fill, margins, the built-in per-character animation, a
// counter, a path warp and the outline, glow, shadow and bevel of the text material. It draws
// nothing itself: the text view reads it every frame; ApplyToMaterial writes the style.
#include "engine/gpu/Material.h"
#include "model/params/NData.h"
#include "props/text/TextAnimator.h"
#include "render/IRenderProperty.h"

#include <optional>

namespace Quorvel::Logic {
class NodeViewText;
}

namespace Quorvel::Data {

class DataText : public NData, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataText)
    DataText(); // the project reader supplies the parameters; OnFixRef completes the prop
    explicit DataText(Logic::NodeBase* node, const std::string& text = "");

    bool AllowDelete() const override { return false; }
    void OnFixRef(Logic::NodeBase* node) override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

    void SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override { return nullptr; }
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::ViewRender; }

    static int DefaultFont();
    void ApplyToMaterial(Engine::Material& mat, float time, bool is3D) const;
    void OnDataChanged(const std::string& name, EDataChange change);
    // The animator's record from the animation parameters at the layer's current time; none
    // without "_text_animation" (older projects).
    std::optional<Text::TextAnimatorParam> ToTextAnimatorParam() const;

private:
    void BindCallbacks();
    // The record's path placement when the warp is on and its layer carries a shape.
    void SetPathWarp(Text::TextAnimatorParam& r, float time) const;
    Logic::NodeViewText* owner_ = nullptr; // not saved
};

} // namespace Quorvel::Data
