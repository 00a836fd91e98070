#pragma once
// A lift, gamma or gain wheel of the grading panel: a drag anywhere on the disc turns the
// wheel's colour to a hue (0 up, growing counter-clockwise) and saturation, the handle following
// at 30 % of the pointer's speed, as one undo step; the slider sets the colour's alpha, the
// offset (0.5 neutral), directly without an undo entry. The display shows the three resulting
// channel values.
#include "ui/colour/MRWidget.h"
#include "ui/props/ParamEdit.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <utility>

namespace Engine {
class Texture2D;
}
namespace Engine::UI {
class Image;
class RawImage;
} // namespace Engine::UI
namespace Quorvel::Data {
class NData;
class PColor;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIpropEditor;

class Trackball : public MRWidget {
public:
    enum class EMode { Lift = 0, Gamma = 1, Gain = 2 };
    static constexpr float kRadius = 0.45f; // of the width
    static constexpr float kFollow = 0.3f;  // of the pointer's motion the handle follows

    EMode Mode = EMode::Lift;
    MRHandler* Point = nullptr;
    MRSlider* Slider = nullptr;
    Engine::UI::RawImage* Bkg = nullptr;
    Engine::UI::Label* Display = nullptr;

    float Radius() const { return kRadius * size_.x; }
    std::shared_ptr<Data::PColor> MyColor() const;

    void Activate(UIpropEditor* editor, std::shared_ptr<Data::NData> data);
    void Refresh();
    void OnReset();
    // The handle's place on the screen as last shown or dragged.
    glm::vec2 HandlePosition() const { return handle_; }
    std::string DisplayText() const;

    // The values a colour (alpha the offset) shows for each channel.
    static glm::vec3 ColorToLift(const glm::vec4& c);
    static glm::vec3 ColorToInverseGamma(const glm::vec4& c);
    static glm::vec3 ColorToGain(const glm::vec4& c);
    // (hue, saturation) of an offset (x, y) from the centre, in units of the radius.
    static std::pair<float, float> GetWheelHueSaturation(float x, float y, float radius);

    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;

private:
    void onSlider(float v);
    void setHandle(glm::vec2 p);
    // Keys a keyed colour at the play head with its current value.
    void keyIfAnimated(Data::PColor& color) const;

    UIpropEditor* editor_ = nullptr;
    std::shared_ptr<Data::NData> data_;
    std::shared_ptr<Engine::Texture2D> disc_;
    glm::vec2 handle_{0.0f};
    bool dragging_ = false;
    ParamEdit edit_;
};

} // namespace Quorvel::UI
