#pragma once
// A tile of the look-up-table browser: a 128 x 128 preview of the layer through its table and the
// table's name, or the "add" tile that imports .cube files. A tap reports to the browser.
#include "engine/ui/EventHandlers.h"
#include "props/colour/CustomLutBrowser.h"
#include "ui/kit/Widget.h"

#include <memory>

namespace Engine {
class RenderTexture;
class Texture3D;
} // namespace Engine
namespace Engine::UI {
class Image;
class Label;
class RawImage;
} // namespace Engine::UI

namespace Quorvel::UI {

class CustomLutEditor2;

class CustomLutItem : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    using EType = Colour::CustomLutBrowser::EType;
    static constexpr int kPreview = 128;

    Engine::UI::RawImage* Preview = nullptr;
    Engine::UI::Image* Frame = nullptr;
    Engine::UI::Image* Add = nullptr;
    Engine::UI::Label* CubeText = nullptr;
    Colour::CustomLutBrowser::Tile Tile;

    static void Build(Engine::SceneObject& root);

    void Activate(CustomLutEditor2* owner, Colour::CustomLutBrowser::Tile tile);
    void RenderToPreview();
    void Select(bool flag);
    bool IsSelected() const;
    void OnSelect();
    void Release();

    // The press is the tile's own, so that the release over it is its click (not the row's).
    void OnPointerDown(Engine::UI::PointerEventData&) {}
    void OnPointerClick(Engine::UI::PointerEventData& e);
    void OnDestroy() override { Release(); }

private:
    CustomLutEditor2* owner_ = nullptr;
    std::shared_ptr<Engine::Texture3D> cubeTex_;
    std::shared_ptr<Engine::RenderTexture> previewRT_;
};

} // namespace Quorvel::UI
