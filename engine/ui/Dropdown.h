#pragma once
// An option list: a caption showing the chosen option; a click opens the list as a pop-up layer
// over everything (a blocker behind it closes it on a press outside), a click on an option picks
// it and closes the list. Escape closes it too.
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

#include <string>
#include <vector>

namespace Engine::UI {

class Dropdown : public Selectable, public IPointerClickHandler, public IKeyHandler, public ISelectHandler {
public:
    std::vector<std::string> options;
    Label* captionText = nullptr;
    float itemHeight = 28.0f;
    float fontSize = 14.0f;
    int sortingOrder = 30000; // the list's layer
    glm::vec4 listColor{0.16f, 0.16f, 0.18f, 1.0f};
    glm::vec4 itemColor{0.16f, 0.16f, 0.18f, 1.0f};
    glm::vec4 selectedItemColor{0.27f, 0.52f, 0.95f, 1.0f};
    glm::vec4 textColor{0.95f, 0.95f, 0.95f, 1.0f};
    UiEvent<int> onValueChanged;

    int Value() const { return value_; }
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void RefreshShownValue();
    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(list_); }
    // The open list (null when closed); its option rows are "Content/Item 0", "Content/Item 1", ...
    // A list taller than the room beside the field scrolls.
    SceneObject* List() const { return list_.Get(); }

    void OnPointerClick(PointerEventData& e) override;
    void OnKey(KeyEventData& e) override;
    void OnSelect() override {}
    void OnDisable() override { Hide(); }
    void WriteDebugState(Serial::JsonWriter& out) const override;

private:
    void set(int index, bool notify);
    int value_ = 0;
    Handle<SceneObject> list_, blocker_;
};

} // namespace Engine::UI
