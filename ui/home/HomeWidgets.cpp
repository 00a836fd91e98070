/*
 * Places UI objects by anchors, pivot and offsets from a parent's edge, and builds the dialog box,
 * OK button and icon button that the home screens share. The helpers are static and keep no state:
 * each changes the object it is given or returns the one it made. DimmedBox comes before OkButton,
 * which takes the returned box as its parent.
 */
#include "ui/home/HomeWidgets.h"

#include "core/Extension.h"
#include "core/StringTable/LOCText.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFind.h"
#include "ui/kit/ShellWidgets.h"

#include <cmath>
#include <utility>

namespace Quorvel::UI {

using namespace Engine::UI;

Engine::SceneObject* HomeWidgets::DimmedBox(Engine::SceneObject* root, glm::vec2 size) {
    RectOf(root)->StretchToParent();
    ShellWidgets::Panel(root, "Dim", glm::vec4(0, 0, 0, 0.6f), true);
    Engine::SceneObject* box = CreateUiObject("Box", root);
    RectTransform* r = RectOf(box);
    r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    r->SetPivot({0.5f, 0.5f});
    r->SetSizeDelta(size);
    ShellWidgets::Panel(box, "Bkg", ShellColors::Pane(), true);
    return box;
}

Engine::UI::Button* HomeWidgets::OkButton(Engine::SceneObject* box, std::function<void()> onClick) {
    Engine::UI::Button* close = ShellWidgets::TextButton(box, "Close", "OK", std::move(onClick));
    // The box is made before the text tables are read: its word is set when it first shows.
    if (Engine::SceneObject* label = close->Owner()->FindChild("Label")) label->AddComponent<LOCText>()->LOCKey = "_ok";
    // Anchor and pivot both sit at the bottom centre, so the offset of 16 is the gap under the
    // button.
    RectTransform* c = RectOf(close->Owner());
    c->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    c->SetPivot({0.5f, 0.0f});
    c->SetSizeDelta({200, 52});
    c->SetAnchoredPosition({0, 16});
    return close;
}

// The size delta's zero width keeps the parent's full width. Offsets grow upwards, so `top` is
// negated: top 20 and height 40 cover 20 to 60 units below the parent's top edge.
void HomeWidgets::PlaceTop(Engine::SceneObject* object, float top, float height) {
    RectTransform* r = RectOf(object);
    r->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    r->SetPivot(glm::vec2(0.5f, 1.0f));
    r->SetSizeDelta(glm::vec2(0.0f, height));
    r->SetAnchoredPosition(glm::vec2(0.0f, -top));
}

void HomeWidgets::PlaceTopRight(Engine::SceneObject* object, float x, float y, float width, float height) {
    RectTransform* r = RectOf(object);
    r->SetAnchors(glm::vec2(1.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    r->SetPivot(glm::vec2(1.0f, 1.0f));
    r->SetSizeDelta(glm::vec2(width, height));
    r->SetAnchoredPosition(glm::vec2(-x, -y));
}

Button* HomeWidgets::IconTextButton(Engine::SceneObject* parent, const std::string& name, const std::string& icon,
                                    const std::string& text, std::function<void()> onClick) {
    Button* b = ShellWidgets::TextButton(parent, name, text, std::move(onClick));
    Image* img = ShellWidgets::Panel(b->Owner(), "Icon", ShellColors::Front(), false);
    img->SetIcon(icon);
    img->preserveAspect = true;
    ShellWidgets::PlaceH(img->Owner(), 8, 28, 28);
    // The left inset of 40 keeps the words clear of the 28-wide icon.
    RectOf(LabelOf(b)->Owner())->StretchToParent(glm::vec2(40, 0), glm::vec2(-4, 0));
    return b;
}

// A null root is ignored. The key is overwritten by its words, so a later pass skips that label
// unless the words themselves begin with '_'.
void HomeWidgets::LocaliseTree(Engine::SceneObject* root) {
    if (!root) return;
    for (Label* label : root->GetComponentsInChildren<Label>(true))
        if (!label->Text().empty() && label->Text()[0] == '_') label->SetText(Extension::LocString(label->Text()));
}

Image* HomeWidgets::IconOf(Button* button) { return FindComponent<Image>(button->Owner(), "Icon"); }

Label* HomeWidgets::LabelOf(Button* button) { return FindComponent<Label>(button->Owner(), "Label"); }

namespace {
// Rec. 709 weights, which sum to 1: black gives 0 and white 1. Alpha is ignored.
float Luminance(const glm::vec4& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
} // namespace

// Contrast is the plain difference in luminance. On black, a grey of 0.3 falls short of 0.4 and
// Front() is returned, while a grey of 0.5 is kept. The fallback colour is not measured itself.
glm::vec4 HomeWidgets::ReadableOn(const glm::vec4& bkg, const glm::vec4& preferred) {
    constexpr float kMinContrast = 0.4f;
    const float b = Luminance(bkg);
    if (std::abs(Luminance(preferred) - b) >= kMinContrast) return preferred;
    return b > 0.5f ? ShellColors::Bkg() : ShellColors::Front();
}

} // namespace Quorvel::UI
