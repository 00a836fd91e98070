#include "ui/colour/HSLEditors.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/colour/ColourPanelParts.h"
#include "ui/colour/HSLAdjust.h"
#include "ui/colour/HSLCurve.h"

#include <tuple>

namespace Quorvel::UI {

using namespace ShellWidgets;
using Engine::UI::Image;
using Engine::UI::RectOf;

namespace {
constexpr float kCircle = 380, kWheel = 300, kTabs = 56;
constexpr float kIconRing = 10.0f / 12.0f; // resources/SVG/circle.svg: r 10 in a 24 box

// A disc showing the hues around it, the neutral radius and the innermost radius marked.
void BuildHSLCurve(Engine::SceneObject& root) {
    ColourPanelParts::PanelRoot(root, HSLCurveEditor::kHeight);
    auto* e = root.AddComponent<HSLCurveEditor>();
    // The hues lie beside the curve's widget, not in it: the widget puts its line under its own
    // children, and the line is to show over the hues.
    Engine::SceneObject* hues = Child(&root, "Hues");
    Place(hues, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kCircle, kCircle});
    auto* huesImage = hues->AddComponent<Engine::UI::RawImage>();
    huesImage->raycastTarget = false;
    Engine::SceneObject* o = Child(&root, "Curve");
    Place(o, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kCircle, kCircle});
    Image* back = Img(o, "Back", glm::vec4(0.0f), true); // takes the clicks and drags
    back->SetIcon("SVG/circle");
    RectOf(back->Owner())->StretchToParent();
    // The circle icon draws its ring at kIconRing of its half size: sized up so that the ring
    // lies on the radius it marks.
    for (const auto& [name, radius, alpha] :
         {std::tuple{"Neutral", HSLCurve::kNeutral, 0.15f}, std::tuple{"Inner", HSLCurve::INNER, 0.1f}}) {
        Image* ring = Img(o, name, {1, 1, 1, alpha}, false);
        ring->SetIcon("SVG/circle");
        Place(ring->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, glm::vec2(kCircle * radius / kIconRing));
    }
    e->Curve = o->AddComponent<HSLCurve>();
    e->Curve->Hues = huesImage;
}

HSLAdjust* Wheel(Engine::SceneObject* parent, const char* name, HSLAdjust::EMode mode) {
    Engine::SceneObject* cell = Child(parent, name);
    RectOf(cell)->StretchToParent({0, 0}, {0, -kTabs});
    Engine::SceneObject* o = Child(cell, "Wheel");
    Place(o, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -8}, {kWheel, kWheel});
    auto* w = o->AddComponent<HSLAdjust>();
    w->Mode = mode;
    w->Bkg = o->AddComponent<Engine::UI::RawImage>(); // the disc takes the drags, handle included
    Engine::SceneObject* point = Child(o, "Point");
    Place(point, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {22, 22});
    Image* ring = Img(point, "Ring", {0.05f, 0.05f, 0.05f, 1}, false);
    ring->SetIcon("SVG/circle");
    RectOf(ring->Owner())->StretchToParent();
    w->Point = point->AddComponent<MRHandler>();
    Engine::SceneObject* slider = Child(cell, "Slider");
    Place(slider, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -kWheel - 30}, {kWheel, 16});
    w->Slider = slider->AddComponent<MRSlider>();
    w->Slider->Bind(ColourPanelParts::Slider(slider, "Bar"));
    return w;
}

void BuildHSLAdjust(Engine::SceneObject& root) {
    ColourPanelParts::PanelRoot(root, HSLAdjustEditor::kHeight);
    auto* e = root.AddComponent<HSLAdjustEditor>();
    const auto tabs = ColourPanelParts::Tabs(
        &root, {Extension::LocString("_shadow"), Extension::LocString("_midtone"), Extension::LocString("_highlight")},
        {[e] { e->SelectShadow(); }, [e] { e->SelectMiddle(); }, [e] { e->SelectHighlight(); }}, kTabs - 12, 6);
    e->TShadow = tabs[0].Label, e->TMiddle = tabs[1].Label, e->THighlight = tabs[2].Label;
    e->Shadow = Wheel(&root, "Shadow", HSLAdjust::EMode::Shadow);
    e->Middle = Wheel(&root, "Middle", HSLAdjust::EMode::Middle);
    e->Highlight = Wheel(&root, "Highlight", HSLAdjust::EMode::Highlight);
}
} // namespace

void RegisterHSLPanels() {
    Engine::Templates::Register(HSLCurveEditor::kTemplate, BuildHSLCurve);
    Engine::Templates::Register(HSLAdjustEditor::kTemplate, BuildHSLAdjust);
}

// ----------------------------------------------------------------------------------- hue curve

void HSLCurveEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    UIpropEditor::Activate(prop, data);
    GetHeight();
    Curve->Activate(this, data);
}

void HSLCurveEditor::Refresh() { Curve->RefreshCurve(false); }

void HSLCurveEditor::OnPooled() { Curve->Destroy(); }

// ---------------------------------------------------------------------------------- HSL adjust

void HSLAdjustEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    // The panels are shown again after every edit: the same prop keeps the tone it showed, a new
    // one opens on the midtones.
    const bool same = data && shownFor_.lock() == data;
    shownFor_ = data;
    UIpropEditor::Activate(prop, data);
    GetHeight();
    for (HSLAdjust* w : wheels()) w->Activate(this, data);
    select(same ? shown_ : 1);
}

void HSLAdjustEditor::SelectText(Engine::UI::Label* text, bool flag) {
    if (text) text->color = flag ? ColourPanelParts::kSelectedText : ColourPanelParts::kOtherText;
}

void HSLAdjustEditor::select(int tone) {
    shown_ = tone;
    const std::array<Engine::UI::Label*, 3> texts{TShadow, TMiddle, THighlight};
    for (int i = 0; i < 3; ++i) {
        wheels()[static_cast<size_t>(i)]->Owner()->Parent()->SetActive(i == tone);
        SelectText(texts[static_cast<size_t>(i)], i == tone);
    }
    if (HSLAdjust* w = Shown()) w->Refresh();
}

HSLAdjust* HSLAdjustEditor::Shown() const { return wheels()[static_cast<size_t>(shown_)]; }

void HSLAdjustEditor::Refresh() {
    for (HSLAdjust* w : wheels())
        if (w->Owner()->ActiveInHierarchy()) w->Refresh();
}

} // namespace Quorvel::UI
