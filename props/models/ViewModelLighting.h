#pragma once
// The lighting model: a lit, masked 3D shape carrying another layer's image. Its parameters are
// declared here rather than in its template, and every mesh draws with the one shared material
// "custom_model_mask" set from them: the picked image, the template's mask and one of three
// lighting looks (matcap, environment cube map, panorama).
#include "props/models/ViewModel.h"

namespace Engine {
class Texture;
}

namespace Quorvel::Models {

class ViewModelLighting : public ViewModel {
public:
    std::shared_ptr<Engine::Texture> MaskTex; // the template's mask ("_mask_tex")

    std::shared_ptr<Data::DataViewModel> CreateData(const std::string& name, Logic::Node* node) override;
    // Writes the values into `mat`; false, with nothing written, for a prop without "_model_tex".
    bool SetMaterial(Engine::Material& mat) const;
    void Render3D(int mode) override;
    void RenderTo(bool preview, const Engine::RenderTargetIdentifier& source,
                  const Engine::RenderTargetIdentifier& target, float w, float h) override;
};

} // namespace Quorvel::Models
