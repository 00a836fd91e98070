/*
 * Declares two property editors that each report a fixed layout height and override the same
 * activate, refresh and pooling calls. The adjust editor's three public tab handlers all go
 * through one private selector, passing 0, 1 or 2 in the order shadow, midtone, highlight. Its
 * widget pointers start out null.
 */
#pragma once
// The hue-curve prop's panel (the curve on its circle) and the HSL adjust prop's panel (the
// shadow, midtone and highlight wheels, one shown at a time by its tab).
#include "ui/kit/UIpropEditor.h"

#include <array>
#include <memory>

namespace Engine::UI {
class Label;
}

namespace Quorvel::UI {

class HSLAdjust;
class HSLCurve;

class HSLCurveEditor : public UIpropEditor {
public:
    static constexpr const char* kTemplate = "Prefab/UI/Mireva/HSLCurve";
    static constexpr float kHeight = 420;
    HSLCurve* Curve = nullptr;

    float LayoutHeight() const override { return kHeight; }
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void Refresh() override;
    void OnPooled() override;
};

class HSLAdjustEditor : public UIpropEditor {
public:
    static constexpr const char* kTemplate = "Prefab/UI/Mireva/HSLAdjust";
    static constexpr float kHeight = 430;
    HSLAdjust* Shadow = nullptr;
    HSLAdjust* Middle = nullptr;
    HSLAdjust* Highlight = nullptr;
    Engine::UI::Label* TShadow = nullptr;
    Engine::UI::Label* TMiddle = nullptr;
    Engine::UI::Label* THighlight = nullptr;

    float LayoutHeight() const override { return kHeight; }
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void Refresh() override;
    // Pooling clears nothing here, so shown_ and shownFor_ keep their values while the panel is
    // out of use.
    void OnPooled() override {}
    void SelectShadow() { select(0); }
    void SelectMiddle() { select(1); }
    void SelectHighlight() { select(2); }
    void SelectText(Engine::UI::Label* text, bool flag);
    HSLAdjust* Shown() const;

private:
    void select(int tone);
    // The order must match the numbers the Select handlers pass: 0 shadow, 1 midtone, 2 highlight.
    std::array<HSLAdjust*, 3> wheels() const { return {Shadow, Middle, Highlight}; }

    int shown_ = 1;
    // Weak, so remembering the prop does not keep its data alive.
    std::weak_ptr<Data::NData> shownFor_;
};

void RegisterHSLPanels();

} // namespace Quorvel::UI
