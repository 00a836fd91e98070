#pragma once
// The colour picker's eyedropper: a still picture of the project (or of the layer's own media for a
// colour that samples its source), from which a tap or a drag picks the colour under the pointer.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"

#include <glm/vec2.hpp>

#include <memory>

namespace Engine {
class Texture2D;
}
namespace Engine::UI {
class Image;
class RawImage;
} // namespace Engine::UI
namespace Quorvel::Data {
class PColor;
}

namespace Quorvel::UI {

class UIColorTexPicker : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    Engine::UI::RawImage* Image = nullptr;
    Engine::UI::Image* CurColor = nullptr;
    Engine::UI::Image* PrevColor = nullptr;
    Engine::UI::Image* PosIndicator = nullptr;

    static UIColorTexPicker* Create(Engine::SceneObject* parent);

    void Activate(const std::shared_ptr<Data::PColor>& color);
    void Deactivate();
    void SetColor(glm::vec2 pos);
    void Refresh();
    const std::shared_ptr<Engine::Texture2D>& Picture() const { return tex_; }
    bool PictureMadeHere() const { return texCreated_; }

    void OnPointerClick(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    void showIndicator(glm::vec2 pos);
    // The picture at its own proportions, as large as the picker's area allows and centred in it.
    void fitToPicture();
    glm::vec2 texelAt(glm::vec2 pos) const;

    std::shared_ptr<Data::PColor> color_;
    std::shared_ptr<Engine::Texture2D> tex_;
    bool texCreated_ = true;
    bool topDown_ = false; // the picture's first row is its top
    bool dragging_ = false;
};

} // namespace Quorvel::UI
