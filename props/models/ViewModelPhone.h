#pragma once
// The phone mock-up: the picture, always mapped, lights the screen ("_EmissionMap" of material
// 3); every part takes the metallic and smoothness settings.
#include "props/models/ViewModelDevice.h"

namespace Quorvel::Models {

class ViewModelPhone : public ViewModelDevice {
public:
    Transform MapTransform(glm::vec2 o, glm::vec2 s, float W, float H) const override {
        return {{o.x + 0.25f, o.y}, {s.x, H != 0 ? -s.y * W / H : 0.0f}};
    }
    bool MapsPicture() const override { return true; }

protected:
    void DrawColor(size_t i, const glm::mat4& m, Engine::CommandBuffer& cmd) override;
};

} // namespace Quorvel::Models
