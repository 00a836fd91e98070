/*
 * Builds a panel with three tabs and three sliders and switches between them, each slider editing
 * one range of the same data. Build fills Sliders and Labels in tab order, so a single index picks
 * the slider, its label and its EType. Activate decides which index to show and OnClickSlider does
 * the switch, leaving one slider's object active; Refresh then skips the hidden ones, which catch
 * up when they are next activated.
 */
#include "ui/colour/ColorMaskEditor.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Label.h"
#include "ui/colour/ColorMaskSlider.h"
#include "ui/colour/ColourPanelParts.h"

namespace Quorvel::UI {

using namespace ShellWidgets;
using Engine::UI::RectOf;

namespace {
constexpr float kButtons = 56, kPad = 28;

void Build(Engine::SceneObject& root) {
    ColourPanelParts::PanelRoot(root, ColorMaskEditor::kHeight);
    auto* e = root.AddComponent<ColorMaskEditor>();
    const auto tabs = ColourPanelParts::Tabs(
        &root, {Extension::LocString("_h_range"), Extension::LocString("_s_range"), Extension::LocString("_l_range")},
        {[e] { e->OnClickSlider(0); }, [e] { e->OnClickSlider(1); }, [e] { e->OnClickSlider(2); }}, kButtons - 12, 6);
    const char* names[3] = {"SliderH", "SliderS", "SliderL"};
    for (int i = 0; i < 3; ++i) {
        e->Labels[static_cast<size_t>(i)] = tabs[static_cast<size_t>(i)].Label;
        Engine::SceneObject* o = Child(&root, names[i]);
        // With a panel height of 230 and 56 kept for the tabs, a slider gets the remaining 174
        // units.
        RectOf(o)->StretchToParent({kPad, 0}, {-kPad, -kButtons});
        ColorMaskSlider* s = ColorMaskSlider::Build(*o);
        s->Init(e, static_cast<ColorMaskSlider::EType>(i));
        e->Sliders[static_cast<size_t>(i)] = s;
    }
}
} // namespace

void ColorMaskEditor::RegisterTemplate() { Engine::Templates::Register(kTemplate, Build); }

void ColorMaskEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    // The panels are shown again after every edit: the same prop keeps the range it showed.
    const bool same = data && shownFor_.lock() == data;
    // Both reads of data must come before the move below, which leaves it empty. The weak pointer
    // does not keep the data alive: once it is gone, lock() gives null and the next prop starts at
    // index 0.
    shownFor_ = data;
    UIpropEditor::Activate(prop, std::move(data));
    GetHeight();
    OnClickSlider(same ? shown_ : 0);
}

void ColorMaskEditor::OnClickSlider(int index) {
    for (size_t i = 0; i < 3; ++i) {
        Sliders[i]->Deactivate();
        Labels[i]->color = ColourPanelParts::kOtherText;
    }
    shown_ = index;
    Sliders[static_cast<size_t>(index)]->Activate(data_);
    Labels[static_cast<size_t>(index)]->color = ColourPanelParts::kSelectedText;
}

void ColorMaskEditor::Refresh() {
    for (ColorMaskSlider* s : Sliders)
        if (s->Owner()->ActiveSelf()) s->Refresh();
}

} // namespace Quorvel::UI
