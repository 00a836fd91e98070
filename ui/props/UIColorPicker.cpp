/*
 * Keeps one colour picker in a global handle, built hidden on first request and raised to the
 * front of its layer when opened. Activate begins the edit and Deactivate ends it, so what the
 * wheel or the eyedropper writes in between joins that one edit. The two pages share one body, and
 * openMode hides one before showing the other. Deactivate also releases the colour and the row, so
 * the next opening starts from its own arguments.
 */
#include "ui/props/UIColorPicker.h"

#include "core/Context.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "model/OpenProject.h"
#include "model/params/PColor.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/props/UIColorTexPicker.h"
#include "ui/props/UIColorWheel.h"
#include "ui/props/UIParamColor.h"
#include "ui/props/UIPropContainer.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/PanelFrame.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace ShellWidgets;
using Engine::SceneObject;
using Engine::UI::Image;
using Engine::UI::RectOf;

namespace {
// A handle: the picker dies with the canvas it was made on.
Engine::Handle<UIColorPicker> gPicker;
constexpr float kWidth = 460.0f, kHeight = 600.0f;

// The callbacks hold the bare picker pointer, which works because the buttons are children of the
// picker's own object.
UIColorPicker* Build(Engine::SceneObject* host) {
    Engine::SceneObject* o = Child(host, "ColorPicker");
    RectOf(o)->StretchToParent();
    auto* picker = o->AddComponent<UIColorPicker>();
    // Touching anywhere outside the panel closes the picker.
    Image* close = Img(o, "CloseArea", glm::vec4(0.0f, 0.0f, 0.0f, 0.25f), true);
    RectOf(close->Owner())->StretchToParent();
    close->Owner()->AddComponent<Engine::UI::Button>()->onClick.AddListener([picker] { picker->Deactivate(); });
    picker->CloseArea = close->Owner();
    Engine::SceneObject* panel = Child(o, "Panel");
    Place(panel, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {kWidth, kHeight});
    // In landscape the panel widens to the left pane but does not shrink below kWidth: a pane of
    // 520 gives 520 by 600, one of 400 stays at 460.
    if (const Engine::UI::RectTransform* pane = PanelFrame::Get().LandscapeLeft.Get(); pane && PanelFrame::Landscape())
        RectOf(panel)->SetSizeDelta({std::max(pane->Width(), kWidth), kHeight});
    Img(panel, "Bkg", UIStyle::Instance().Bkg(1), true);
    RectOf(panel->FindChild("Bkg"))->StretchToParent();
    Engine::SceneObject* body = Child(panel, "Body");
    RectOf(body)->StretchToParent({0, 0}, {0, -56});
    picker->ColorWheel = UIColorWheel::Create(body);
    picker->TexPicker = UIColorTexPicker::Create(body);
    SceneObject* toggle = IconAt(panel, "PickerIcon", "SVG/picker", {1, 1}, {-32, -28}, 28,
                                 [picker] { picker->OnClickPicker(); });
    picker->PickerIcon = toggle->FindChild("Icon")->GetComponent<Image>();
    o->SetActive(false);
    return picker;
}
} // namespace

UIColorPicker* UIColorPicker::Existing() { return gPicker.Get(); }

UIColorPicker* UIColorPicker::Instance(Engine::SceneObject* near) {
    // `near` matters just for building: a living picker is returned whatever it says.
    if (UIColorPicker* p = gPicker.Get()) return p;
    Engine::SceneObject* host = PanelFrame::PopupLayer(near);
    if (!host) return nullptr;
    gPicker = Build(host);
    return gPicker.Get();
}

bool UIColorPicker::IsShown() {
    UIColorPicker* p = gPicker.Get();
    return p && p->Owner()->ActiveInHierarchy();
}

void UIColorPicker::OnDestroy() {
    // A newer picker that already took the handle keeps it.
    if (gPicker.Get() == this || !gPicker.Get()) gPicker = nullptr;
    ModalStack::Remove(this);
    edit_.End(); // never leave the edit open
}

void UIColorPicker::Activate(EMode mode, const std::shared_ptr<Data::PColor>& color, UIParamColor* uiParam) {
    if (!color) return;
    if (IsShown()) Deactivate(); // one edit per opening
    // Replaced after the Deactivate above, which still needs the old colour and row to finish
    // their edit.
    color_ = color;
    uiParam_ = uiParam;
    curMode_ = mode;
    Owner()->SetActive(true);
    RectOf(Owner())->SetAsLastSibling();
    // Begun before openMode, so a page finds the edit open from its first write.
    edit_.Begin(color);
    const auto& ctx = OpenProject::Current().Context;
    CloseArea->SetActive(!(ctx && ctx->IsMINI()));
    // Escape closes it like a dialog.
    Engine::Handle<UIColorPicker> self(this);
    ModalStack::Push(this, [self] {
        if (UIColorPicker* p = self.Get()) p->Deactivate();
    });
    openMode();
}

// Each page takes the colour at its activation as its previous swatch, so toggling midway restarts
// the comparison from the colour reached by then.
void UIColorPicker::openMode() {
    if (curMode_ == EMode::TexturePicker) {
        ColorWheel->Deactivate();
        TexPicker->Activate(color_);
        PickerIcon->color = UIStyle::Instance().PaletteColor(0);
    } else {
        TexPicker->Deactivate();
        ColorWheel->Activate(color_);
        PickerIcon->color = glm::vec4(1.0f);
    }
}

void UIColorPicker::refreshPanel() {
    if (UIPropContainer* panel = UIPropContainer::Instance()) panel->RefreshText();
}

void UIColorPicker::OnClickPicker() {
    curMode_ = curMode_ == EMode::ColorWheel ? EMode::TexturePicker : EMode::ColorWheel;
    openMode();
}

void UIColorPicker::Deactivate() {
    // ActiveSelf, not ActiveInHierarchy: a picker under a hidden parent can still be closed, and a
    // second call does nothing.
    if (!Owner()->ActiveSelf()) return;
    ModalStack::Remove(this);
    Owner()->SetActive(false);
    if (color_) color_->UpdateColor();
    if (UIParamColor* row = uiParam_.Get()) row->RefreshText();
    TexPicker->Deactivate();
    edit_.End();
    color_.reset();
    uiParam_ = nullptr;
}

} // namespace Quorvel::UI
