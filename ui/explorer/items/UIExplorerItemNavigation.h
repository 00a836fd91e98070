#pragma once
// The row of navigation pages (most menus): the localised name with its info, an icon or a
// layer's thumbnail, an arrow on inner nodes, a help button, and the asset-store dot.
#include "ui/explorer/UIExplorerItem.h"

namespace Engine::UI {
class Button;
class Graphic;
class Image;
class Label;
class RawImage;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIExplorerItemNavigation : public UIExplorerItem {
public:
    static constexpr const char* AssetStoreTipKey = "AssetStoreTip";

    Engine::UI::Label* Text = nullptr;
    Engine::UI::Image* ExpandIcon = nullptr;
    Engine::UI::Image* Preview = nullptr;      // an icon
    Engine::UI::RawImage* PreviewRT = nullptr; // a render target from the node's Extra
    Engine::UI::Button* Help = nullptr;
    Engine::UI::Image* Dot = nullptr;
    std::vector<Engine::UI::Graphic*> Fronts;

    void Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) override;
    void OnClick() override;
    void OnClickHelp();
};

} // namespace Quorvel::UI
