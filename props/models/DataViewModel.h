#pragma once
// The prop of a 3D model layer: the model's asset name and the parameters its view's template
// describes (an imported model's "_material" and "_animation" lists). Every parameter sets the
// shader global of its name; the view draws the model in the 3D pass.
#include "model/params/NData.h"
#include "model/params/AEParam.h"
#include "render/IRenderProperty.h"

namespace Quorvel::Models {
class ViewModel;
}

namespace Quorvel::Data {

class DataViewModel : public NData, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataViewModel)
    static constexpr const char* kCustomName = "custommodel";
    DataViewModel() = default;
    DataViewModel(const std::string& name, Logic::NodeBase* node, const AEParamList& pars);

    std::string Name;                  // stored: "view_model_phone", "custommodel"
    Models::ViewModel* View = nullptr; // not stored: set by the view's SetData

    bool AllowDelete() const override { return false; }
    std::string GetName() const override;
    std::pair<std::string, int> GetWarningInfo() const override;
    void ResetForPlaying() override;

    // Each parameter's own global, in stored order.
    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    std::shared_ptr<Engine::Material> GetMaterial() override { return nullptr; }
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::ViewRender; }

    // The lists an imported model's layer adds: its material look and, for a model with animation
    // states, the choice of one and where in it the model stands.
    void AddImportedModelParams(int animationStates);
    // A stored layer's animation list fitted to its model: gone when the model has no states; the
    // list of earlier versions (a clip played at a speed) becomes the choice of that clip.
    void FitAnimationList(int animationStates);
};

} // namespace Quorvel::Data
