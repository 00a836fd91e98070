/*
 * Edits the pins of a puppet mesh on the preview: a tap on the mesh adds a pin, and a quick second
 * tap on a selected pin deletes it. Activate takes one pooled handle per entry of the pin list and
 * binds it to that parameter and, outside the mini layout, to its row in the property panel.
 * Positions pass through two frames, mesh-local to viewport and viewport to screen, and back in
 * reverse order. Adding and deleting both run inside ParamEdit::Apply with the list and its pins
 * as the undo set, recompile the puppet, and then reset the panels. Whether a pin is selected is
 * stored on its parameter as well as shown by its handle.
 */
#include "ui/tools/UIPuppet.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "props/mesh/DataPuppet.h"
#include "ui/props/ParamEdit.h"
#include "ui/props/UIParamItem.h"
#include "ui/props/UIPropItem.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/tools/ToolPool.h"
#include "ui/tools/ToolSpace.h"
#include "ui/tools/ToolTemplates.h"
#include "ui/tools/UIHandler.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>

namespace Quorvel::UI {

using Engine::UI::PointerEventData;
namespace TS = ToolSpace;

// ---------------------------------------------------------------- pin handle

void UIPinHandler::Build(Engine::SceneObject& root) {
    auto* h = root.AddComponent<UIPinHandler>();
    h->Shadow = ToolTemplates::Body(root, 40, 30, "SVG/ring", {0.0f, 0.0f, 0.0f, 0.5f});
    Engine::SceneObject* c = Engine::UI::CreateUiObject("Circle", &root);
    Engine::UI::RectOf(c)->SetSizeDelta(glm::vec2(22.0f));
    h->Circle = c->AddComponent<Engine::UI::Image>();
    h->Circle->SetIcon("SVG/disc");
    h->Circle->color = {1.0f, 0.85f, 0.1f, 1.0f};
    // The disc and the label take no pointer hits, so a press on them reaches the pin's body
    // beneath.
    h->Circle->raycastTarget = false;
    h->IndexLabel = ShellWidgets::Text(&root, "IndexLabel", "0", 14.0f, Engine::UI::HAlign::Center);
    Engine::UI::RectOf(h->IndexLabel->Owner())->SetSizeDelta({40, 20});
    Engine::UI::RectOf(h->IndexLabel->Owner())->SetAnchoredPosition({0, 24});
    h->IndexLabel->raycastTarget = false;
}

void UIPinHandler::Activate(int index, std::shared_ptr<Data::PVector2> point, UIPuppet* view, UIParamItem* uiparam) {
    activatePin(std::move(point));
    view_ = view;
    uiParam_ = uiparam;
    if (IndexLabel) IndexLabel->SetText(std::to_string(index));
    // Restores the selection from the flag kept on the parameter, so a handle newly bound to a
    // selected pin comes up selected. It must follow the assignment of uiParam_, because Select
    // also highlights the row.
    Select(point_ && point_->Selected);
}

// The disc's active state is the handle's selection state; hiding the disc for another reason
// would deselect the pin here.
bool UIPinHandler::Selected() const { return Circle && Circle->Owner()->ActiveSelf(); }

// Keeps four things in step: the disc, the ring's colour, the row's highlight and the parameter's
// flag. Change the selection through here, or they drift apart.
void UIPinHandler::Select(bool flag) {
    if (Circle) Circle->Owner()->SetActive(flag);
    if (Shadow) Shadow->color = flag ? glm::vec4(0.0f, 0.0f, 0.0f, 0.5f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.9f);
    if (uiParam_) uiParam_->Highlight(flag, true);
    if (point_) point_->Selected = flag;
}

void UIPinHandler::Refresh() {
    if (point_ && view_) PlaceOnScreen(*this, view_->ToScreen(point_->EvalVec2()));
}

void UIPinHandler::SetData() {
    if (!point_ || !view_) return;
    point_->Set(view_->ToLocal(Position()), true);
    Refresh();
}

void UIPinHandler::Deactivate() { Owner()->SetActive(false); }

void UIPinHandler::deselectAll() { view_->DeselectAll(); }

// Taps and drags both end here; the flag lets SelectHandler keep the release of a drag from
// counting as a second tap.
void UIPinHandler::released(bool dragged) { view_->SelectHandler(*this, dragged); }

// ---------------------------------------------------------------- the tool

void UIPuppet::Awake() {
    ComposePressDrag(this);
    UIViewTool::Awake();
}

void UIPuppet::Build() {
    Tip = ShellWidgets::Text(Owner(), "Tip", Extension::LocString("_puppet_tip"), 22.0f, Engine::UI::HAlign::Center);
    auto* r = Engine::UI::RectOf(Tip->Owner());
    // Anchors from 0 to 1 in x with a zero width delta keep the tip as wide as its parent.
    r->SetAnchors({0, 0}, {1, 0});
    r->SetPivot({0.5f, 0});
    r->SetSizeDelta({0, 40});
    r->SetAnchoredPosition({0, 12});
    Tip->raycastTarget = false;
}

// Null when the bound prop is absent or is no puppet, which is why the callers test it.
Data::DataPuppet* UIPuppet::Puppet() const { return dynamic_cast<Data::DataPuppet*>(data_.get()); }

glm::vec2 UIPuppet::ToScreen(glm::vec2 local) const {
    Data::DataPuppet* p = Puppet();
    // Without a puppet the point is taken as a viewport position already and only the layer's
    // transform applies.
    return TS::ToScreen(node_ ? node_->Transform().get() : nullptr, p ? p->Local2ViewPort(local) : local);
}

glm::vec2 UIPuppet::ToLocal(glm::vec2 screen) const {
    Data::DataPuppet* p = Puppet();
    // Undoes ToScreen in reverse: the layer's transform first, then the puppet's own mapping.
    const glm::vec2 n = TS::ToValue(node_ ? node_->Transform().get() : nullptr, screen);
    return p ? p->ViewPort2Local(n) : n;
}

void UIPuppet::releaseHandlers() {
    // Each handle is hidden while the list still names it, before the pool takes them back.
    for (UIPinHandler* h : handlers_) h->Deactivate();
    ToolPool::ReleaseAll(handlers_);
}

void UIPuppet::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    releaseHandlers();
    Show(true);
    EnableSurface(true);
    Data::DataPuppet* puppet = Puppet();
    auto pins = puppet ? puppet->Get<Data::PList>("_pins") : nullptr;
    // The mini layout binds no rows, so listUI_ and the pins' row pointers stay null there and
    // their users check for that.
    listUI_ = !InMINI() && prop && pins ? prop->FindParam(pins) : nullptr;
    if (pins)
        for (size_t i = 0; i < pins->List.size(); ++i)
            if (auto* h = ToolPool::Get<UIPinHandler>("PinHandler", Owner())) {
                // The handle's number is its position in the list. An entry that is not a PVector2
                // casts to null, and its handle then ignores Refresh and SetData.
                h->Activate(static_cast<int>(i), std::dynamic_pointer_cast<Data::PVector2>(pins->List[i]), this,
                            !InMINI() && prop ? prop->FindParam(pins->List[i]) : nullptr);
                handlers_.push_back(h);
            }
    Refresh();
    RefreshTip();
}

void UIPuppet::Refresh() {
    const float s = TS::HandleScale(node_ ? node_->Transform().get() : nullptr);
    for (UIPinHandler* h : handlers_) {
        h->Refresh();
        h->SetScale(s, 0.3f);
    }
}

void UIPuppet::Deactivate() {
    Show(false);
    releaseHandlers();
}

void UIPuppet::RefreshTip() {
    Data::PList* pins = Puppet() ? Puppet()->Pins() : nullptr;
    // The tip shows while there is nothing to edit: no puppet, no pin list or an empty one.
    if (Tip) Tip->Owner()->SetActive(!pins || pins->List.empty());
}

void UIPuppet::DeselectAll() {
    for (UIPinHandler* h : handlers_) h->Select(false);
}

void UIPuppet::SelectHandler(UIPinHandler& handler, bool dragged) {
    if (listUI_ && !listUI_->Expanded()) listUI_->OnExpand();
    // Deletes only on a tap, on a pin already selected, within kDoubleTap of its LastClickedTime.
    // The test must come before the Select below, which would make a first tap look like one on a
    // selected pin.
    if (!dragged && handler.Selected() && Widget::RealTime() - handler.LastClickedTime < kDoubleTap) {
        DeletePoint(handler.Point());
        return;
    }
    DeselectAll();
    handler.Select(true);
}

// The list comes first, then the pins in it at the time of the call: three pins give four entries.
// A pin about to be deleted is therefore included, and one about to be added is not.
std::vector<std::shared_ptr<Data::BaseParam>> UIPuppet::undoList() const {
    std::vector<std::shared_ptr<Data::BaseParam>> out;
    Data::DataPuppet* puppet = Puppet();
    auto pins = puppet ? puppet->Get<Data::PList>("_pins") : nullptr;
    if (!pins) return out;
    out.push_back(pins);
    out.insert(out.end(), pins->List.begin(), pins->List.end());
    return out;
}

void UIPuppet::ResetPinsName() {
    Data::PList* pins = Puppet() ? Puppet()->Pins() : nullptr;
    if (!pins) return;
    // Names follow list positions: after pin1 of pin0, pin1 and pin2 is deleted, the former pin2
    // becomes pin1.
    for (size_t i = 0; i < pins->List.size(); ++i) pins->List[i]->Name = "pin" + std::to_string(i);
}

void UIPuppet::AddPoint(glm::vec2 pos, bool resetOri, glm::vec2 center) {
    Data::DataPuppet* puppet = Puppet();
    if (!puppet || !puppet->Pins()) return;
    // The pin's range is the mesh's normalised frame, as the prop makes its pins.
    auto pin = std::make_shared<Data::PVector2>("_pin", pos, glm::vec2(0.0f), glm::vec2(1.0f), puppet);
    // The pin's value is the tapped place, while its origin may differ on a mesh already deformed.
    // The first pin always uses its own position, and the emptiness test works only because the
    // pin is not yet in the list.
    pin->SetOriVec2(resetOri && !puppet->Pins()->List.empty() ? center : pos);
    ParamEdit::Apply(undoList(), [this, puppet, pin] {
        puppet->Pins()->Add(pin);
        // Set on the parameter, as the new pin has no handle yet; its handle picks the flag up
        // when Activate binds it.
        pin->Selected = true;
        ResetPinsName();
        puppet->Compilation();
    });
    ResetPanels();
}

void UIPuppet::DeletePoint(const std::shared_ptr<Data::PVector2>& pin) {
    Data::DataPuppet* puppet = Puppet();
    if (!puppet || !puppet->Pins() || !pin) return;
    ParamEdit::Apply(undoList(), [this, puppet, pin] {
        auto& list = puppet->Pins()->List;
        // Matches by pointer, so another pin at the same position stays.
        list.erase(std::remove(list.begin(), list.end(), pin), list.end());
        ResetPinsName();
        puppet->Compilation();
    });
    ResetPanels();
}

// Acts on the first selected pin and does nothing without one: 0 deletes it, 1 adds a key at the
// node's local time, or at 0 without a node.
void UIPuppet::OnClickHandleMenu(int item) {
    auto it = std::find_if(handlers_.begin(), handlers_.end(), [](UIPinHandler* h) { return h->Selected(); });
    if (it == handlers_.end()) return;
    if (item == 0) DeletePoint((*it)->Point());
    else if (item == 1 && (*it)->Point()) {
        (*it)->Point()->AddKeyFrame(node_ ? node_->GetLocalTimeP() : 0.0f);
        ResetPanels();
    }
}

void UIPuppet::OnPointerUp(PointerEventData& e) {
    // Only a left-button release without a drag adds a pin; the event's own flag also covers a
    // drag that was passed on to panning and never set dragged_.
    if (dragged_ || e.dragging || e.button != Engine::UI::PointerButton::Left) return;
    Data::DataPuppet* puppet = Puppet();
    if (!puppet) return;
    const glm::vec2 pos = ToLocal(e.position);
    const bool moved = puppet->IsPinMoved();
    const std::vector<int> picked = puppet->PickPinAt(pos, !moved);
    // No pick means the tap hit nothing to pin, so the current selection stays too.
    if (picked.empty()) return;
    glm::vec2 center = pos;
    const size_t v = static_cast<size_t>(picked.front());
    // On a moved mesh the origin is the first picked vertex's undeformed place. If that vertex
    // began at (0.4, 0.5) and the tap is at (0.6, 0.5), the pin gets value (0.6, 0.5) and origin
    // (0.4, 0.5). An index out of range, including a negative one that the cast makes huge, leaves
    // the tapped position.
    if (moved && v < puppet->OriVertices.size()) center = glm::vec2(puppet->OriVertices[v]);
    DeselectAll();
    AddPoint(pos, moved, center);
}

void UIPuppet::OnBeginDrag(PointerEventData& e) {
    // The second argument tells the phase: 0 begin, 1 drag, 2 end. A gesture that panning takes
    // does not mark the tool as dragged.
    if (!PassToPan(e, 0)) dragged_ = true;
}
void UIPuppet::OnDrag(PointerEventData& e) {
    if (!PassToPan(e, 1)) dragged_ = true;
}
void UIPuppet::OnEndDrag(PointerEventData& e) { PassToPan(e, 2); }

} // namespace Quorvel::UI
