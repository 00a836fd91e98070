/*
 * Builds the RGB-curves panel and switches it between four curves stacked in one area, one per
 * channel. Activate hands the data to all of them, then select shows one and lights its tab. The
 * channel number indexes both curves() and tabs(), so the two must keep the same order.
 */
#include "ui/colour/ColorCurveEditor.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Image.h"
#include "ui/colour/ColorCurve.h"
#include "ui/colour/ColourPanelParts.h"

namespace Quorvel::UI {

using namespace ShellWidgets;
using Engine::UI::RectOf;

namespace {
constexpr float kTabs = 56, kPad = 24;

void Build(Engine::SceneObject& root) {
    ColourPanelParts::PanelRoot(root, ColorCurveEditor::kHeight);
    auto* e = root.AddComponent<ColorCurveEditor>();
    const auto tabs = ColourPanelParts::Tabs(&root, {"RGB", "R", "G", "B"},
                                             {[e] { e->SelectRGB(); }, [e] { e->SelectR(); }, [e] { e->SelectG(); },
                                              [e] { e->SelectB(); }},
                                             kTabs - 12, 6);
    // Tabs come back in label order, RGB first, while the curves below are made with RGB last.
    e->IRGB = tabs[0].Bkg, e->IR = tabs[1].Bkg, e->IG = tabs[2].Bkg, e->IB = tabs[3].Bkg;
    const glm::vec4 colours[4] = {{1, 1, 1, 1}, {1, 0.35f, 0.35f, 1}, {0.35f, 1, 0.35f, 1}, {0.45f, 0.55f, 1, 1}};
    for (int i = 0; i < 4; ++i) tabs[static_cast<size_t>(i)].Label->color = colours[i];

    Engine::SceneObject* area = Child(&root, "Bkg");
    // Leaves 24 at the sides and bottom and 56 + 8 = 64 at the top for the tabs.
    RectOf(area)->StretchToParent({kPad, kPad}, {-kPad, -kTabs - 8});
    Img(area, "Back", {0.05f, 0.05f, 0.06f, 1}, false);
    RectOf(area->FindChild("Back"))->StretchToParent();
    ColourPanelParts::Grid(area, 4, 4);
    const ColorCurve::EType types[4] = {ColorCurve::EType::R, ColorCurve::EType::G, ColorCurve::EType::B,
                                        ColorCurve::EType::RGB};
    const char* names[4] = {"CurveR", "CurveG", "CurveB", "CurveRGB"};
    ColorCurve* curves[4] = {};
    // All four fill the same area, so select must leave just one active or they would overlap.
    for (int i = 0; i < 4; ++i) {
        Engine::SceneObject* o = Child(area, names[i]);
        RectOf(o)->StretchToParent();
        Img(o, "Hit", glm::vec4(0.0f), true);
        RectOf(o->FindChild("Hit"))->StretchToParent();
        curves[i] = o->AddComponent<ColorCurve>();
        curves[i]->Type = types[i];
    }
    e->CurveR = curves[0], e->CurveG = curves[1], e->CurveB = curves[2], e->CurveRGB = curves[3];
}
} // namespace

void ColorCurveEditor::RegisterTemplate() { Engine::Templates::Register(kTemplate, Build); }

// The mask keeps the index within 0 to 3: 5 gives 1, -1 gives 3.
ColorCurve* ColorCurveEditor::Curve(int channel) const { return curves()[static_cast<size_t>(channel & 3)]; }

void ColorCurveEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    UIpropEditor::Activate(prop, data);
    GetHeight();
    // Hidden curves get the data too, so changing tabs only has to switch visibility. curSelect_
    // isn't reset, so the last channel shows again.
    for (ColorCurve* c : curves()) c->Activate(this, data);
    select(curSelect_);
}

// A channel outside 0 to 3 matches no curve and would hide them all.
void ColorCurveEditor::select(int channel) {
    for (int i = 0; i < 4; ++i) {
        const bool on = i == channel;
        curves()[static_cast<size_t>(i)]->SetActive(on);
        tabs()[static_cast<size_t>(i)]->color = on ? glm::vec4(0.5f, 0.5f, 0.5f, 1) : glm::vec4(0.0f);
    }
    curSelect_ = channel;
}

void ColorCurveEditor::Refresh() {
    for (ColorCurve* c : curves()) c->RefreshCurve(false);
}

void ColorCurveEditor::OnPooled() {
    for (ColorCurve* c : curves()) c->Destroy();
}

} // namespace Quorvel::UI
