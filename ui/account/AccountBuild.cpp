/*
 * Builds the pieces of a screen in three steps: create the control, place it with Place, then set
 * the colours and sizes that differ from the kit's defaults. Apart from the panel and the header
 * bar, a piece hangs from the top centre of its parent, so positions count from there and a
 * negative y goes down. Text, Btn and Field take that y as it is, while Column takes a positive
 * distance.
 */
#include "ui/account/AccountBuild.h"

#include "engine/ui/UiControls.h"
#include "engine/ui/UiFind.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI::AccountBuild {

using Engine::SceneObject;
using Engine::UI::UiControls;

// The same green as the default of UILogin's Color2.
glm::vec4 Accent() { return {0.0f, 168 / 255.0f, 98 / 255.0f, 1.0f}; }
glm::vec4 Grey() { return {0.5f, 0.5f, 0.5f, 1.0f}; }

// Works on `root` itself and returns it, adding no child.
SceneObject* Panel(SceneObject& root) {
    Engine::UI::RectOf(&root)->StretchToParent();
    auto* bg = root.AddComponent<Engine::UI::Image>();
    bg->color = UIStyle::Instance().Bkg(0);
    bg->raycastTarget = true;
    return &root;
}

// The title starts empty; the caller sets it through the returned label.
Engine::UI::Label* Header(SceneObject* parent, std::function<void()> onTap) {
    Engine::UI::Button* bar = UiControls::CreateButton(parent, "Header", "", "SVG/back");
    Place(bar->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 64});
    bar->Owner()->GetComponent<Engine::UI::Image>()->color = UIStyle::Instance().Bkg(1.5f);
    if (SceneObject* icon = bar->Owner()->FindChild("Icon"))
        Place(icon, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {16, 0}, {30, 30});
    auto* label = Engine::UI::FindComponent<Engine::UI::Label>(bar->Owner(), "Label");
    label->fontSize = kTitleSize;
    label->bold = true;
    label->alignment = Engine::UI::HAlign::Center;
    label->color = UIStyle::Instance().Front(0);
    // Clears the icon, which ends at 16 + 30 = 46. Equal insets keep the title centred on the bar:
    // 400 wide, it spans 60 to 340.
    Engine::UI::RectOf(label->Owner())->StretchToParent({60, 0}, {-60, 0});
    bar->onClick.AddListener(std::move(onTap));
    return label;
}

Engine::UI::Label* Text(SceneObject* parent, const std::string& name, float size, Engine::UI::HAlign align,
                        glm::vec2 pos, glm::vec2 sizeDelta, bool bold) {
    Engine::UI::Label* l = UiControls::CreateLabel(parent, name, "", size);
    l->alignment = align;
    l->bold = bold;
    l->color = UIStyle::Instance().Front(0);
    // Hits pass through to what lies behind the text.
    l->raycastTarget = false;
    Place(l->Owner(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, pos, sizeDelta);
    return l;
}

Engine::UI::Button* Btn(SceneObject* parent, const std::string& name, const std::string& text, glm::vec2 pos,
                        glm::vec2 size, glm::vec4 color, std::function<void()> onClick) {
    Engine::UI::Button* b = UiControls::CreateButton(parent, name, text);
    Place(b->Owner(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, pos, size);
    b->Owner()->GetComponent<Engine::UI::Image>()->color = color;
    auto* label = Engine::UI::FindComponent<Engine::UI::Label>(b->Owner(), "Label");
    label->fontSize = kTextSize;
    label->color = glm::vec4(1.0f);
    // Calling an empty std::function throws, so an empty handler is not added.
    if (onClick) b->onClick.AddListener(std::move(onClick));
    return b;
}

Engine::UI::InputField* Field(SceneObject* parent, const std::string& name, const std::string& placeholder,
                              glm::vec2 pos, glm::vec2 size) {
    Engine::UI::InputField* f = UiControls::CreateInputField(parent, name, placeholder);
    Place(f->Owner(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, pos, size);
    return f;
}

SceneObject* Column(SceneObject* parent, const std::string& name, float top, float width, float height) {
    SceneObject* o = ShellWidgets::Child(parent, name);
    // A `top` of 80 becomes y = -80.
    Place(o, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -top}, {width, height});
    return o;
}

} // namespace Quorvel::UI::AccountBuild
