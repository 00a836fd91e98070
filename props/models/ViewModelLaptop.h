#pragma once
// The laptop mock-up: the lid (TopRenderer) opens with "_animation" from closed (-90 degrees
// about x) to flat open (+90) at 1; lid and base parts take the colour, reflection and matcap
// settings, the screen the picture (mapped when the parameters hold "_tex_offset").
#include "props/models/ViewModelDevice.h"

namespace Quorvel::Models {

class ViewModelLaptop : public ViewModelDevice {
public:
    size_t TopRenderer = 0;                                             // the lid's entry of Renderers (template)
    std::vector<std::shared_ptr<Engine::Material>> TopMats, BottomMats; // per submesh (template)
    std::shared_ptr<Engine::Texture> KeyTex, TopLineTex, BlackTex;

    Transform MapTransform(glm::vec2 o, glm::vec2 s, float, float) const override { return {o, {s.x, -s.y}}; }
    glm::mat4 Placement() const override;
    // The lid's angle about x in degrees for an "_animation" value.
    static float LidAngle(float animation);
    void SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) override;
    Engine::Material& TopMat(size_t j) { return *topMats_[j]; }
    Engine::Material& BottomMat(size_t j) { return *bottomMats_[j]; }

protected:
    void BeforeMatrices() override;
    void DrawColor(size_t i, const glm::mat4& m, Engine::CommandBuffer& cmd) override;

private:
    std::vector<std::shared_ptr<Engine::Material>> topMats_, bottomMats_;
};

} // namespace Quorvel::Models
