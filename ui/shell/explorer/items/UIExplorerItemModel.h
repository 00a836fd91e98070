#pragma once
// The tile of a 3D model page: the localised name, a loading mark, then the model's rendered
// preview.
#include "ui/shell/explorer/items/UIExplorerItemEffect.h"

namespace Quorvel::UI {

class UIExplorerItemModel : public UIExplorerItemEffect {
public:
    Engine::SceneObject* LoadingMark = nullptr;

    // The model template of a tile's path: its fourth and fifth segments, each without its first
    // character, the fifth in lower case ("_3D/_AssetStore/_Models/_Device/_Phone" gives
    // "Device/phone").
    static std::string TemplateOf(const std::string& path);

    void Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) override;
    bool Loaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

} // namespace Quorvel::UI
