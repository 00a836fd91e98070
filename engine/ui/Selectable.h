#pragma once
// The base of interactive widgets: interactable or not (also through canvas groups), and the
// visual state (normal, highlighted, pressed, disabled) shown as a tint of the target graphic.
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiHarness.h"

namespace Engine::UI {

struct ColorBlock {
    glm::vec4 normal{1.0f};
    glm::vec4 highlighted{0.92f, 0.92f, 0.92f, 1.0f};
    glm::vec4 pressed{0.75f, 0.75f, 0.75f, 1.0f};
    glm::vec4 disabled{0.75f, 0.75f, 0.75f, 0.5f};
};

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Behaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IDebugState {
public:
    Graphic* targetGraphic = nullptr; // the graphic tinted by state (the object's own by default)
    ColorBlock colors;

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Interactable here and in every canvas group above.
    bool IsInteractable() const;
    SelectionState State() const;

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void Awake() override;
    void OnEnable() override { ApplyState(); }
    void LateUpdate() override { ApplyState(); }
    void WriteDebugState(Serial::JsonWriter& out) const override;

protected:
    void ApplyState();
    bool hovered_ = false, pressed_ = false;

private:
    bool interactable_ = true;
};

} // namespace Engine::UI
