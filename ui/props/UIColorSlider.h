#pragma once
// One channel slider of the colour wheel: a gradient of the channel over the other two, the
// channel letter and its value as a whole number; a tap on the number opens a typing field.
// Mode 0 to 2 are hue, saturation and brightness (HSB type) or red, green and blue (RGB type);
// mode 3 is the alpha in both.
#include "ui/kit/Widget.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class Texture2D;
}
namespace Engine::UI {
class Image;
class InputField;
class Label;
class RawImage;
class Slider;
} // namespace Engine::UI
namespace Quorvel::Data {
class PColor;
}

namespace Quorvel::UI {

class UIColorWheel;

class UIColorSlider : public Widget {
public:
    Engine::UI::RawImage* Bkg = nullptr;
    Engine::UI::Slider* Slider = nullptr;
    Engine::UI::Label* Label = nullptr;
    Engine::UI::Label* Info = nullptr;
    Engine::UI::InputField* InputField = nullptr;
    Engine::UI::Image* InputBkg = nullptr;

    static UIColorSlider* Create(Engine::SceneObject* parent, const std::string& name);

    void Activate(int mode, UIColorWheel* wheel, const std::shared_ptr<Data::PColor>& color,
                  std::function<void(float)> setter, std::function<float()> getter);
    void OnValueChanged(float p);
    void Refresh(float p1, float p2, float p3);
    void OnClickInputField();
    void OnSet(const std::string& text);
    int Mode() const { return mode_; }
    // The number shown for the slider's value, and what one typed unit is worth.
    float ShownScale() const;

    void Update() override;
    void OnDestroy() override;

private:
    void hideInput();

    UIColorWheel* wheel_ = nullptr;
    bool closingInput_ = false;
    bool wasDown_ = false;
    std::shared_ptr<Data::PColor> pcolor_;
    std::function<void(float)> setter_;
    std::function<float()> getter_;
    int mode_ = 0;
    std::shared_ptr<Engine::Texture2D> matInstance_; // the gradient, this slider's own
};

} // namespace Quorvel::UI
