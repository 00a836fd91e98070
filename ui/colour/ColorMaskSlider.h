#pragma once
// One colour range of a colour key (hue, saturation or lightness) as a coloured bar with its band:
// dragging the bar moves the band's centre, the range handle its half-width and the feather handle
// its soft edge. The handles sit on the side of the band with more room. Each drag is one undo step.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"
#include "ui/props/ParamEdit.h"

#include <glm/vec3.hpp>

#include <memory>

namespace Engine {
class Texture2D;
}
namespace Engine::UI {
class Image;
class RawImage;
} // namespace Engine::UI
namespace Quorvel::Data {
class NData;
class PVector3;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class ColorMaskEditor;

class ColorMaskSlider : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    enum class EType { H = 0, S = 1, L = 2 };
    enum class EPart { Bar, Range, Feather };

    Engine::UI::RawImage* HSLBkg = nullptr;
    Engine::UI::RawImage* RangeBkg = nullptr;
    Engine::SceneObject* RangeHandle = nullptr;
    Engine::SceneObject* FeatherHandle = nullptr;

    // The slider's parts under `root` (which gets the slider).
    static ColorMaskSlider* Build(Engine::SceneObject& root);

    void Init(ColorMaskEditor* panel, EType type);
    void Activate(std::shared_ptr<Data::NData> data);
    void Deactivate();
    void Refresh();
    std::shared_ptr<Data::PVector3> GetMyRange() const;
    EType Type() const { return type_; }

    // The new range for a drag of a part by `d` (a fraction of the bar's width) from `start`.
    static glm::vec3 Dragged(EPart part, EType type, glm::vec3 start, float d);

    void BeginDrag(EPart part, Engine::UI::PointerEventData& e);
    void Drag(EPart part, Engine::UI::PointerEventData& e);
    void EndDrag(EPart part);

    void OnBeginDrag(Engine::UI::PointerEventData& e) { BeginDrag(EPart::Bar, e); }
    void OnDrag(Engine::UI::PointerEventData& e) { Drag(EPart::Bar, e); }
    void OnEndDrag(Engine::UI::PointerEventData&) { EndDrag(EPart::Bar); }

private:
    float barWidth() const;
    // A screen point's x in the bar's own units.
    float barX(glm::vec2 screen) const;

    ColorMaskEditor* mask_ = nullptr;
    EType type_ = EType::H;
    std::shared_ptr<Data::NData> data_;
    std::shared_ptr<Engine::Texture2D> hslTex_, rangeTex_;
    float startMovePos_ = 0;
    glm::vec3 startRange_{0.0f};
    bool dragging_ = false;
    EPart dragPart_ = EPart::Bar;
    ParamEdit edit_;
};

// A handle of a colour-range slider: its drags move the range or the feather.
class ColorMaskHandle : public Engine::Behaviour {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    ColorMaskSlider* Slider = nullptr;
    ColorMaskSlider::EPart Part = ColorMaskSlider::EPart::Range;

    void OnBeginDrag(Engine::UI::PointerEventData& e) { Slider->BeginDrag(Part, e); }
    void OnDrag(Engine::UI::PointerEventData& e) { Slider->Drag(Part, e); }
    void OnEndDrag(Engine::UI::PointerEventData&) { Slider->EndDrag(Part); }
};

} // namespace Quorvel::UI
