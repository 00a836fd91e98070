#pragma once
// The tile of a 3D model page: the localised name, a loading mark, then the model's rendered
// preview.
#include "ui/explorer/items/UIExplorerItemEffect.h"

namespace Quorvel::Models {
class ViewModel;
}
namespace Quorvel::Data {
class DataViewModel;
}

namespace Quorvel::UI {

using Engine::RenderTexture;

class UIExplorerItemModel : public UIExplorerItemEffect {
public:
    Engine::SceneObject* LoadingMark = nullptr;

    // The model template of a tile's path: its fourth and fifth segments, each without its first
    // character, the fifth in lower case ("_3D/_AssetStore/_Models/_Device/_Phone" gives
    // "Device/phone").
    static std::string TemplateOf(const std::string& path);

    void Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) override;
    bool Loaded() const { return loaded_; }
    // The model's view once its template is there (null before, or for an unknown template).
    Models::ViewModel* Model() const { return model_; }
    const std::shared_ptr<RenderTexture>& Target() const { return rt_; }

    // The template is made a frame after the tile shows, as a load would be.
    void Update() override;
    void OnRelease() override;
    void OnDestroy() override;

private:
    void load();
    void releaseModel();

    bool loaded_ = false;
    bool pending_ = false;
    std::string template_;
    Models::ViewModel* model_ = nullptr;
    std::shared_ptr<Data::DataViewModel> modelData_;
};

} // namespace Quorvel::UI
