#pragma once
// The tile of a fill page: as an effect tile, the fill at the node's path drawn over the root's
// thumbnail.
#include "ui/explorer/items/UIExplorerItemEffect.h"

namespace Quorvel::UI {

class UIExplorerItemFill : public UIExplorerItemEffect {
protected:
    std::string effectPath() const override;
    std::shared_ptr<Engine::Texture> previewSource() const override;
};

} // namespace Quorvel::UI
