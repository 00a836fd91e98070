#pragma once
// Builders of the standard widget trees (the structure each widget expects, with neutral dark
// colours that a theme restyles). Each returns the widget's component on a new object under
// `parent`; the object's rect is 160 x 30 (or as noted) at the parent's centre until placed.
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

#include <string>

namespace Engine::UI {

struct UiControlColors {
    glm::vec4 background{0.20f, 0.21f, 0.24f, 1.0f};
    glm::vec4 field{0.12f, 0.13f, 0.15f, 1.0f};
    glm::vec4 accent{0.27f, 0.52f, 0.95f, 1.0f};
    glm::vec4 text{0.93f, 0.93f, 0.95f, 1.0f};
    glm::vec4 dimText{0.55f, 0.56f, 0.60f, 1.0f};
    glm::vec4 track{0.30f, 0.31f, 0.35f, 1.0f};
};

class UiControls {
public:
    static UiControlColors& Colors();

    static Label* CreateLabel(SceneObject* parent, const std::string& name, const std::string& text,
                              float fontSize = 14.0f);
    static Image* CreateImage(SceneObject* parent, const std::string& name, const glm::vec4& color);
    // A button with a "Label" child (and an "Icon" child left of it when `iconPath` is given).
    static Button* CreateButton(SceneObject* parent, const std::string& name, const std::string& text,
                                const std::string& iconPath = "");
    // A field with "Text Area/Text" and "Text Area/Placeholder"; the text area masks the text.
    static InputField* CreateInputField(SceneObject* parent, const std::string& name,
                                        const std::string& placeholder = "");
    // 20 x 20 box with "Background/Checkmark" and a "Label" right of it.
    static Toggle* CreateToggle(SceneObject* parent, const std::string& name, const std::string& text);
    // A track with "Fill Area/Fill" and "Handle Slide Area/Handle".
    static Slider* CreateSlider(SceneObject* parent, const std::string& name, float minValue = 0, float maxValue = 1);
    static Scrollbar* CreateScrollbar(SceneObject* parent, const std::string& name, bool vertical);
    // 200 x 200 view with "Viewport/Content" (content anchored to the top, as wide as the view)
    // and its scroll bars; with `verticalList` the content stacks its children and fits them.
    static ScrollRect* CreateScrollView(SceneObject* parent, const std::string& name, bool verticalList = true);
    // A caption "Label" and a "Arrow" mark.
    static Dropdown* CreateDropdown(SceneObject* parent, const std::string& name, std::vector<std::string> options);
};

} // namespace Engine::UI
