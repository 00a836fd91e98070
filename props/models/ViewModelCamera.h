#pragma once
// The camera mock-up: turned to face the viewer and set down in front of it; its body and its
// screen take plain or reflection materials by "_material/_type". Its picture is never mapped.
#include "props/models/ViewModelDevice.h"

namespace Quorvel::Models {

class ViewModelCamera : public ViewModelDevice {
public:
    std::shared_ptr<Engine::Texture> CameraTex;
    std::shared_ptr<Engine::Material> CameraMat, ScreenMat, ReflectionMat; // template

    Transform MapTransform(glm::vec2 o, glm::vec2 s, float, float) const override { return {o, s}; }
    bool MapsPicture() const override { return false; }
    // Half a turn about y, then (0, -0.68, 2).
    glm::mat4 Placement() const override;
    void SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) override;
    // The material renderer i draws with for the current type.
    Engine::Material& MaterialOf(size_t i);

protected:
    void DrawColor(size_t i, const glm::mat4& m, Engine::CommandBuffer& cmd) override;

private:
    std::shared_ptr<Engine::Material> camera_, screen_, reflection_, reflectionScreen_;
};

} // namespace Quorvel::Models
