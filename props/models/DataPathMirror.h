#pragma once
// Mirrors its layer's image about a Bezier path: the "pathmirror" shader reads the path as
// Bezier segments (PathUpload) with the strength and quality set here.
#include "model/params/NData.h"
#include "render/IRenderProperty.h"

namespace Quorvel::Data {

class DataTransform;

class DataPathMirror : public NData, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataPathMirror)
    static constexpr const char* kMenuPath = "_NewProp/_AssetStore/_Distort/_PathMirror";
    DataPathMirror() = default;
    // Starts with a closed circle path.
    explicit DataPathMirror(Logic::NodeBase* node);

    DataTransform* Transform = nullptr; // not stored

    void OnFixRef(Logic::NodeBase* node) override;
    std::pair<std::string, int> GetWarningInfo() const override;

    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::PathMirror; }
};

} // namespace Quorvel::Data
