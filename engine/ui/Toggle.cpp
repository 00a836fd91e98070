/*
 * Switches a toggle on or off and keeps its group exclusive. Clicks and setters meet in
 * Toggle::set, which may refuse a switch-off, then stores the state, shows or hides the graphic,
 * has the group turn the others off and notifies last. The group holds handles rather than raw
 * pointers and skips those whose toggle is gone.
 */
#include "engine/ui/Toggle.h"

#include "engine/serial/Json.h"

#include <algorithm>

namespace Engine::UI {

void Toggle::SetIsOn(bool on) { set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::set(bool on, bool notify) {
    ToggleGroup* g = group_.Get();
    // The last toggle of a group stays on unless the group allows none.
    if (!on && isOn_ && g && !g->allowSwitchOff && g->ActiveToggle() == this) return;
    const bool changed = on != isOn_;
    isOn_ = on;
    if (graphic) graphic->SetEnabled(on);
    // Runs after isOn_ is stored and before this toggle's listeners, so they find the other
    // toggles already off.
    if (on && g) g->NotifyToggleOn(this);
    if (changed && notify) onValueChanged.Invoke(on);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.Get()) old->Unregister(this);
    group_ = Handle<ToggleGroup>(group);
    if (group) {
        group->Register(this);
        // A toggle that joins while on wins over the one that was on in the group.
        if (isOn_) group->NotifyToggleOn(this);
    }
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (graphic) graphic->SetEnabled(isOn_);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.Get()) g->Unregister(this);
}

void Toggle::WriteDebugState(Serial::JsonWriter& out) const {
    Selectable::WriteDebugState(out);
    out.Key("isOn");
    out.Bool(isOn_);
}

void ToggleGroup::Register(Toggle* t) {
    // Registering twice leaves a single entry.
    if (std::find(toggles_.begin(), toggles_.end(), Handle<Toggle>(t)) == toggles_.end()) toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    // Handles to toggles that no longer exist are dropped in the same pass.
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                  [t](const Handle<Toggle>& h) { return !h || h.Get() == t; }),
                   toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* on) {
    for (auto& h : toggles_)
        if (Toggle* t = h.Get(); t && t != on && t->IsOn()) {
            // set() refuses to switch off the ActiveToggle, which is the first one on in the list.
            // If A is listed before B, turning B on still finds A there, so the refusal is lifted
            // for this call and then restored.
            const bool keep = allowSwitchOff;
            allowSwitchOff = true; // let the others go off
            t->SetIsOn(false);
            allowSwitchOff = keep;
        }
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
    for (auto& h : toggles_)
        if (Toggle* t = h.Get(); t && t->IsOn()) return t;
    return nullptr;
}

} // namespace Engine::UI
