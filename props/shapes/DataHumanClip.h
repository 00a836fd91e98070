#pragma once
// A clip prop that older projects may hold: it loads, lists and edits its parameters, and its pass
// leaves the image unchanged.
#include "model/params/NData.h"
#include "render/IRenderProperty.h"

namespace Quorvel::Data {

class DataHumanClip : public NData, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataHumanClip)
    // The prop's own version, shown in its name. Files store it under "Version", the key of the
    // data version, which keeps that meaning here.
    static constexpr const char* kClipVersion = "1.0.0";
    DataHumanClip() = default;
    explicit DataHumanClip(Logic::NodeBase* node);

    std::string GetName() const override;
    void SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override { return nullptr; }
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::HumanClip; }
};

} // namespace Quorvel::Data
