#pragma once
// The tile of a look-up-table page: the table's name as it is and a preview of the table over
// the previewed layer's thumbnail.
#include "ui/explorer/items/UIExplorerItemEffect.h"

namespace Quorvel::UI {

class UIExplorerItemLut : public UIExplorerItemEffect {
public:
    void Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) override;
    void OnRelease() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Engine::Texture> lut_;
};

} // namespace Quorvel::UI
