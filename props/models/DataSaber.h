#pragma once
// A glowing energy stroke along a Bezier path over its layer: the "saber" shader draws the core,
// two noise distortion layers, wind and flash from the globals set here, with one of three
// presets; the path goes up as Bezier segments (PathUpload).
#include "render/IRenderProperty.h"
#include "vision/tracking/DataTracker.h"

namespace Quorvel::Data {

class DataTransform;
class PPath;

class DataSaber : public DataTracker, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataSaber)
    DataSaber();
    // A new stroke with an empty, open path.
    explicit DataSaber(Logic::NodeBase* node);
    // A stroke along `path` (a traced outline or an existing path); its first distortion layer
    // starts off and it has no "_new_version".
    DataSaber(Logic::NodeBase* node, std::shared_ptr<PPath> path);

    DataTransform* Transform = nullptr; // not stored

    void OnFixRef(Logic::NodeBase* node) override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;
    // Copies values into a saber; a key the target lacks (an older saber) is skipped.
    void AssignTo(NData& target) const override;
    // Resets every parameter but the preset and the path, then applies the preset's settings.
    void OnSetPreset(const std::string& key, EDataChange change);

    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::Saber; }

private:
    void InitParams();
    void Bind(Logic::NodeBase* node);
};

} // namespace Quorvel::Data
