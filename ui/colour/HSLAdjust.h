#pragma once
// A shadow, midtone or highlight wheel of the HSL adjust panel: a drag anywhere on the disc puts
// the tone's colour (hue fraction, saturation) under the pointer, as one undo step; the slider sets
// the tonal range the colour reaches, written directly.
#include "ui/colour/MRWidget.h"
#include "ui/props/ParamEdit.h"

#include <memory>

namespace Engine {
class Texture2D;
}
namespace Engine::UI {
class RawImage;
}
namespace Quorvel::Data {
class NData;
class PFloat;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIpropEditor;

class HSLAdjust : public MRWidget {
public:
    enum class EMode { Shadow = 0, Middle = 1, Highlight = 2 };
    static constexpr float kMinRange = 0.01f, kMaxRange = 0.99f;

    EMode Mode = EMode::Middle;
    MRHandler* Point = nullptr;
    MRSlider* Slider = nullptr;
    Engine::UI::RawImage* Bkg = nullptr;

    std::shared_ptr<Data::PVector2> Colour() const;
    std::shared_ptr<Data::PFloat> Range() const;

    void Activate(UIpropEditor* editor, std::shared_ptr<Data::NData> data);
    void Refresh();

    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;

private:
    void onSlider(float v);

    UIpropEditor* editor_ = nullptr;
    std::shared_ptr<Data::NData> data_;
    std::shared_ptr<Engine::Texture2D> disc_;
    bool dragging_ = false;
    ParamEdit edit_;
};

} // namespace Quorvel::UI
