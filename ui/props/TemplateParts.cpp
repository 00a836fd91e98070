/*
 * Builds the objects that the property panel's templates are put together from, each call creating
 * a scene object under the given parent and returning it or the component the caller goes on to
 * set up. The helpers build on one another: an icon widget is an icon button with one more
 * component, and the button in turn holds an icon image. Nothing is kept here between calls.
 */
#include "ui/props/TemplateParts.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiControls.h"
#include "ui/kit/UIIcon.h"

namespace Quorvel::UI::TemplateParts {

using Engine::UI::RectOf;
using Engine::UI::UiControls;

// Places `o` by anchors, pivot, position and size.
SceneObject* Child(SceneObject* parent, const std::string& name) { return Engine::UI::CreateUiObject(name, parent); }

Image* Icon(SceneObject* parent, const std::string& name, const std::string& svg, float size) {
    Image* i = Img(parent, name, glm::vec4(1.0f), false);
    i->SetIcon(svg);
    // A picture that is not square keeps its proportions within the size by size rectangle.
    i->preserveAspect = true;
    RectOf(i->Owner())->SetSizeDelta({size, size});
    return i;
}

Label* Text(SceneObject* parent, const std::string& name, float size, Engine::UI::HAlign align) {
    Label* l = UiControls::CreateLabel(parent, name, "", size);
    l->alignment = align;
    l->wrap = false;
    l->raycastTarget = false;
    return l;
}

// A square icon button at `pos` (anchored at `anchor`, centred) running `onClick`.
SceneObject* IconButton(SceneObject* parent, const std::string& name, const std::string& svg, glm::vec2 anchor,
                        glm::vec2 pos, float size, std::function<void()> onClick) {
    SceneObject* o = Child(parent, name);
    // The button is 12 units larger than its icon both ways, so a size of 28 gives a 40 by 40
    // square to press.
    Place(o, anchor, anchor, {0.5f, 0.5f}, pos, {size + 12, size + 12});
    Img(o, "Hit", glm::vec4(0.0f), true);
    Engine::UI::RectOf(o->FindChild("Hit"))->StretchToParent();
    o->AddComponent<Engine::UI::Button>()->onClick.AddListener(std::move(onClick));
    Icon(o, "Icon", svg, size);
    return o;
}

UIIcon* IconWidget(SceneObject* parent, const std::string& name, const std::string& svg, glm::vec2 anchor,
                   glm::vec2 pos, float size, std::function<void()> onClick) {
    SceneObject* o = IconButton(parent, name, svg, anchor, pos, size, std::move(onClick));
    return o->AddComponent<UIIcon>();
}

// A typing field over `parent` with its background, hidden until a control opens it.
Engine::UI::InputField* Typing(SceneObject* parent, Image** bkg) {
    Image* back = Img(parent, "InputBkg", {0.06f, 0.07f, 0.09f, 1}, true);
    RectOf(back->Owner())->StretchToParent();
    Engine::UI::InputField* field = UiControls::CreateInputField(back->Owner(), "InputField");
    RectOf(field->Owner())->StretchToParent({4, 2}, {-4, -2});
    if (field->textComponent) field->textComponent->fontSize = kText;
    back->Owner()->SetActive(false);
    // Background and field are switched off separately, so whoever opens the field has to activate
    // both; the field is a child of the background and can't show while that is off.
    field->Owner()->SetActive(false);
    *bkg = back;
    return field;
}

} // namespace Quorvel::UI::TemplateParts
