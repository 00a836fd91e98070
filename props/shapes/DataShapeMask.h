#pragma once
// A mask prop in a layer's prop list: its pass draws a shape (any of the eight types) as a mask
// and keeps the layer's image only inside it. On a group it can follow the group's own 2D
// transform; on a video it can follow a tracked region.
#include "props/shapes/ShapeMaskBase.h"

#include <string>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Data {

class DataShapeMask : public ShapeMaskBase {
    QV_SERIAL_CLASS(DataShapeMask)
    DataShapeMask() = default; // the project reader supplies the parameters
    DataShapeMask(Logic::NodeBase* node, const std::vector<glm::vec2>& points);

    static constexpr const char* kMenuPath = "_NewProp/_Mask/_ShapeMask";
    // The new-prop menu's builder: a mask with the starting rectangle of a shape layer.
    static std::shared_ptr<NData> NewForMenu(Logic::Node& node, const std::string& option);

    // The mask moves, turns and scales with the layer's transform: on a group (exactly) made at
    // data version 1.5.9 or later, without 3D, with the mask before the transform in the prop list.
    bool SyncTransform() const;

    const ParamMap& GetUIParams() const override;
    void OnFetched(float wtime) override;
    std::string GetEditor() const override;
    void ResetResolution() override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::ShapeMask; }
};

} // namespace Quorvel::Data
