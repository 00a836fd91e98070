#pragma once
// The row of a font page: a sample text drawn in the font itself (the app's fonts show their
// sample, a user's font its file name), a delete button for user fonts, and only an import
// button on "_import_font".
#include "ui/explorer/UIExplorerItem.h"

namespace Engine {
class FontAsset;
}
namespace Engine::UI {
class Button;
class Label;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIExplorerItemFont : public UIExplorerItem {
public:
    Engine::UI::Label* Text = nullptr;
    Engine::SceneObject* LoadingMark = nullptr;
    Engine::UI::Button* ImportFont = nullptr;
    Engine::UI::Button* DeleteFont = nullptr;

    // The font file a node stands for: a user font's path, or the app font in the fonts folder.
    static std::string FontFileOf(const ExplorerData& node);

    void Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) override;
    void OnDeleteFont();
    void ReleaseAsset();
    void OnRelease() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Engine::FontAsset> fontAsset_;
    bool customFont_ = false;
};

} // namespace Quorvel::UI
