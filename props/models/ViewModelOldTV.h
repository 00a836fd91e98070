#pragma once
// The old television: the picture always goes through "texture_transform_oldtv" into a
// 3200 x 3200 screen target with the template's screen map and mask; every renderer draws its
// first submesh with one material carrying the picture, reflection and matcap.
#include "props/models/ViewModelDevice.h"

namespace Quorvel::Models {

class ViewModelOldTV : public ViewModelDevice {
public:
    std::shared_ptr<Engine::Texture> MaskTex;

    Transform MapTransform(glm::vec2 o, glm::vec2 s, float, float) const override { return {o, s}; }
    bool MapsPicture() const override { return true; }
    glm::ivec2 ScreenSize() const override { return {3200, 3200}; }
    void SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) override;
    Engine::Material* ScreenMaterial() const { return mat_.get(); }

protected:
    const char* TransformShader() const override { return "texture_transform_oldtv"; }
    void SetTransformExtras(Engine::Material& mat) const override;
    void DrawColor(size_t i, const glm::mat4& m, Engine::CommandBuffer& cmd) override;

private:
    std::shared_ptr<Engine::Material> mat_;
};

} // namespace Quorvel::Models
