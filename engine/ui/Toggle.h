#pragma once
// An on/off switch: a click flips it; `graphic` (the check mark) shows while on. Toggles in one
// ToggleGroup are exclusive (one on at a time; `allowSwitchOff` lets the last one go off).
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

#include <vector>

namespace Engine::UI {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Graphic* graphic = nullptr;
    UiEvent<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const { return group_.Get(); }

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void OnDestroy() override;
    void WriteDebugState(Serial::JsonWriter& out) const override;

private:
    void set(bool on, bool notify);
    bool isOn_ = false;
    Handle<ToggleGroup> group_;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    void NotifyToggleOn(Toggle* on);
    bool AnyTogglesOn() const;
    Toggle* ActiveToggle() const;
    void Register(Toggle* t);
    void Unregister(Toggle* t);

private:
    std::vector<Handle<Toggle>> toggles_;
};

} // namespace Engine::UI
