#pragma once
// The second phone: standard materials for its parts, reflection materials (matcap, cube map
// or panorama by "_material/_type") for the glass and the body, colours per part, and a screen
// that glows in thumbnails only.
#include "props/models/ViewModelDevice.h"

namespace Quorvel::Models {

class ViewModelPhone2 : public ViewModelDevice {
public:
    std::vector<std::shared_ptr<Engine::Material>> StandardMaterials; // one per submesh (template)
    std::shared_ptr<Engine::Material> ReflectionMaterial;             // template
    std::shared_ptr<Engine::Texture> MicTex, FlashTex;

    Transform MapTransform(glm::vec2 o, glm::vec2 s, float W, float H) const override {
        return {{0.2f * o.x, 0.2f * o.y}, {s.x, H != 0 ? -s.y * W / H : 0.0f}};
    }
    void SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) override;
    // The material submesh idx draws with for the current "_material/_type".
    Engine::Material& GetMat(size_t idx);
    void RenderTo(bool preview, const Engine::RenderTargetIdentifier& source,
                  const Engine::RenderTargetIdentifier& target, float w, float h) override;

protected:
    void DrawColor(size_t i, const glm::mat4& m, Engine::CommandBuffer& cmd) override;

private:
    std::vector<std::shared_ptr<Engine::Material>> standard_, reflection_;
    bool isPreview_ = false;
};

} // namespace Quorvel::Models
