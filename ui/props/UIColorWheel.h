#pragma once
// The colour picker's wheel: a hue ring around a saturation and brightness square, swatches of the
// colour now and when the wheel opened, and four channel sliders shown as HSB or RGB plus alpha.
// A drag that starts on the ring changes only the hue, one that starts inside it only saturation
// and brightness; every change is written into the picker's open edit.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"

#include <glm/vec2.hpp>

#include <array>
#include <memory>

namespace Engine {
class Texture2D;
}
namespace Engine::UI {
class Image;
class Label;
class RawImage;
} // namespace Engine::UI
namespace Quorvel::Data {
class PColor;
}

namespace Quorvel::UI {

class UIColorSlider;

class UIColorWheel : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    enum class EType { HSB = 0, RGB = 1 };
    static constexpr float WHEEL_DIST = 0.86f;

    EType Type = EType::HSB;
    Engine::UI::Image* H = nullptr;
    Engine::UI::Image* SB = nullptr;
    Engine::UI::RawImage* BkgH = nullptr;
    Engine::UI::RawImage* BkgSB = nullptr;
    Engine::UI::Image* CurColor = nullptr;
    Engine::UI::Image* PrevColor = nullptr;
    std::array<UIColorSlider*, 4> Sliders{};
    Engine::UI::Label* HSBText = nullptr;
    Engine::UI::Label* RGBText = nullptr;

    static UIColorWheel* Create(Engine::SceneObject* parent);

    void Activate(const std::shared_ptr<Data::PColor>& color);
    void Deactivate();
    void OnHSB();
    void OnRGB();
    void RefreshText();
    void Refresh();
    void SetValue(int mode, float f);
    bool SetH(glm::vec2 pos, bool force);
    bool SetSB(glm::vec2 pos, bool force);
    void SetAlpha(float a);
    // Writes the colour into the picker's edit at the layer's current time.
    void ReRender();

    // (angle fraction, radius as a fraction of the half width) and screen points of a rectangle.
    static glm::vec2 Polar2XY(glm::vec2 polar, Engine::UI::RectTransform* rect);
    static glm::vec2 XY2Polar(glm::vec2 coord, Engine::UI::RectTransform* rect);

    void OnPointerClick(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    float sliderAlpha() const;
    void paintSquare(float hue);

    std::shared_ptr<Data::PColor> color_;
    std::shared_ptr<Engine::Texture2D> ring_, square_;
    float squareHue_ = -1.0f;
    bool startOnCircle_ = false, startOnRect_ = false, dragging_ = false;
};

// The shared colour write of the wheel and the eyedropper: one step of the picker's edit.
void WriteColorEdit(const std::shared_ptr<Data::PColor>& color);

} // namespace Quorvel::UI
