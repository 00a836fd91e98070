#pragma once
// The RGB-curves prop's panel: the master, red, green and blue curves stacked on one grid, one
// of them active at a time and chosen by its tab (the choice outlives the pooled panel's rows).
#include "ui/kit/UIpropEditor.h"

#include <array>

namespace Engine::UI {
class Image;
}

namespace Quorvel::UI {

class ColorCurve;

class ColorCurveEditor : public UIpropEditor {
public:
    static constexpr const char* kTemplate = "Prefab/UI/Mireva/ColorCurve";
    static constexpr float kHeight = 500;

    ColorCurve* CurveR = nullptr;
    ColorCurve* CurveG = nullptr;
    ColorCurve* CurveB = nullptr;
    ColorCurve* CurveRGB = nullptr;
    Engine::UI::Image* IR = nullptr;
    Engine::UI::Image* IG = nullptr;
    Engine::UI::Image* IB = nullptr;
    Engine::UI::Image* IRGB = nullptr;

    static void RegisterTemplate();

    float LayoutHeight() const override { return kHeight; }
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void Refresh() override;
    void OnPooled() override;

    void SelectRGB() { select(0); }
    void SelectR() { select(1); }
    void SelectG() { select(2); }
    void SelectB() { select(3); }
    int Selected() const { return curSelect_; }
    // The curve of a channel: RGB 0, R 1, G 2, B 3.
    ColorCurve* Curve(int channel) const;

private:
    void select(int channel);
    std::array<ColorCurve*, 4> curves() const { return {CurveRGB, CurveR, CurveG, CurveB}; }
    std::array<Engine::UI::Image*, 4> tabs() const { return {IRGB, IR, IG, IB}; }

    int curSelect_ = 0;
};

} // namespace Quorvel::UI
