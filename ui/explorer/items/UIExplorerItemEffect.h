#pragma once
// The tile of an effect page: the localised name over a 128 x 128 preview of the effect applied
// to the layer the editor previews.
#include "ui/explorer/UIExplorerItem.h"

namespace Engine {
class RenderTexture;
class Texture;
} // namespace Engine
namespace Engine::UI {
class Label;
class RawImage;
} // namespace Engine::UI
namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::UI {

class UIExplorerItemEffect : public UIExplorerItem {
public:
    static constexpr int PreviewSize = 128;

    Engine::UI::Label* Text = nullptr;
    Engine::UI::RawImage* Preview = nullptr;

    // The effect a tile of this path previews ("_Effect/" and the path without its first segment;
    // three entries show a related effect).
    static std::string EffectPathOf(const std::string& path);

    void Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) override;
    void OnRelease() override;
    void OnDestroy() override;

protected:
    virtual std::string effectPath() const;
    // The picture the preview starts from (the root's or the previewed layer's thumbnail).
    virtual std::shared_ptr<Engine::Texture> previewSource() const;
    void releasePreview();

    std::shared_ptr<Engine::RenderTexture> rt_;
    std::shared_ptr<Data::DataEffect> data_;
};

} // namespace Quorvel::UI
