#pragma once
// The colour key's panel (the colour-mask prop and a colour-type inner mask): the hue, saturation
// and lightness ranges, one shown at a time, chosen by a button each.
#include "ui/kit/UIpropEditor.h"

#include <array>
#include <memory>

namespace Engine::UI {
class Label;
}

namespace Quorvel::UI {

class ColorMaskSlider;

class ColorMaskEditor : public UIpropEditor {
public:
    static constexpr const char* kTemplate = "Prefab/UI/Mireva/ColorMask";
    static constexpr float kHeight = 230;

    std::array<ColorMaskSlider*, 3> Sliders{};
    std::array<Engine::UI::Label*, 3> Labels{};

    static void RegisterTemplate();

    float LayoutHeight() const override { return kHeight; }
    void OnPooled() override {}
    void Refresh() override;
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void OnClickSlider(int index);
    int Shown() const { return shown_; }

private:
    int shown_ = 0;
    std::weak_ptr<Data::NData> shownFor_;
};

} // namespace Quorvel::UI
