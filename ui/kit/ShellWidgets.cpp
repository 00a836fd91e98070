/*
 * Builds the shell's screens, buttons, labels and dialogs as small trees of scene objects, and
 * places their rectangles. The larger builders call the smaller ones: a dialog's OK button is a
 * text button moved to the box's bottom edge, and an icon widget is an icon button with states
 * added. No state is kept between calls; builders hand back the object or component they made, for
 * the caller to place or wire further. Child names such as "Icon" and "Label" are a contract,
 * since later lookups find the parts by them.
 */
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/UIStyle.h"

#include "core/Extension.h"
#include "core/StringTable/LOCText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiFind.h"
#include "ui/kit/SafeInsets.h"
#include "ui/kit/UIIcon.h"

#include <cmath>
#include <utility>

namespace Quorvel::UI {

// Colours are copied into widgets when they are built, so one made with this accent keeps it after
// a theme change until someone sets it again.
glm::vec4 ShellColors::Accent() { return UIStyle::Instance().FrameColor1(); }

using namespace Engine::UI;
using Engine::SceneObject;

SceneObject* ShellWidgets::ScreenRoot(const std::string& name, int sortingOrder) {
    SceneObject* root = CreateUiObject(name, nullptr);
    root->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280.0f, 720.0f};
    return root;
}

// Only what is parented to the frame gets the insets; a backdrop parented to `root` itself still
// reaches the screen's edges.
SceneObject* ShellWidgets::ScreenFrame(SceneObject* root, int edges) {
    SceneObject* frame = CreateUiObject("Frame", root);
    RectOf(frame)->StretchToParent();
    SafeInsets::Keep(RectOf(frame), edges);
    return frame;
}

Image* ShellWidgets::Panel(SceneObject* parent, const std::string& name, const glm::vec4& color, bool blocks) {
    SceneObject* o = CreateUiObject(name, parent);
    RectOf(o)->StretchToParent();
    auto* img = o->AddComponent<Image>();
    img->color = color;
    img->raycastTarget = blocks;
    return img;
}

Image* ShellWidgets::Shade(SceneObject* parent, const std::string& name, const glm::vec4& color) {
    Image* img = CreateUiObject(name, parent)->AddComponent<Image>();
    img->color = color;
    img->raycastTarget = false;
    RectTransform* r = RectOf(img->Owner());
    // The x anchors coincide, so the x size is the width itself; the y anchors span the parent, so
    // the y size only adds to the parent's height. With the pivot on the left, a wider shade grows
    // to the right.
    r->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    r->SetPivot({0.0f, 0.5f});
    return img;
}

Button* ShellWidgets::IconButton(SceneObject* parent, const std::string& name, const std::string& icon, float size,
                                 std::function<void()> onClick) {
    SceneObject* o = CreateUiObject(name, parent);
    RectOf(o)->SetSizeDelta(glm::vec2(size));
    auto* bkg = o->AddComponent<Image>();
    bkg->color = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f); // hit area only; the state tint shows on the icon
    auto* button = o->AddComponent<Button>();
    SceneObject* iconObject = CreateUiObject("Icon", o);
    // An 18% margin on each side: size 50 insets the icon by 9 and leaves it 32 square.
    RectOf(iconObject)->StretchToParent(glm::vec2(size * 0.18f), glm::vec2(-size * 0.18f));
    auto* img = iconObject->AddComponent<Image>();
    img->raycastTarget = false;
    img->preserveAspect = true;
    img->SetIcon(icon);
    // The button tints its target graphic; pointing it at the icon keeps the background invisible
    // in all states.
    button->targetGraphic = img;
    // An empty std::function throws when called, so none is added as a listener.
    if (onClick) button->onClick.AddListener(std::move(onClick));
    return button;
}

// Unlike Caption, this sets the shell's own text colour and leaves raycastTarget at the label's
// default.
Label* ShellWidgets::Text(SceneObject* parent, const std::string& name, const std::string& text, float fontSize,
                          HAlign align) {
    SceneObject* o = CreateUiObject(name, parent);
    auto* label = o->AddComponent<Label>();
    label->fontSize = fontSize;
    label->alignment = align;
    label->wrap = false;
    label->color = ShellColors::Front();
    label->SetText(text);
    return label;
}

Button* ShellWidgets::TextButton(SceneObject* parent, const std::string& name, const std::string& text,
                                 std::function<void()> onClick) {
    SceneObject* o = CreateUiObject(name, parent);
    o->AddComponent<Image>()->color = ShellColors::Pane();
    auto* b = o->AddComponent<Button>();
    Label* l = Text(o, "Label", text, 17.0f, HAlign::Center);
    RectOf(l->Owner())->StretchToParent();
    if (onClick) b->onClick.AddListener(std::move(onClick));
    return b;
}

void ShellWidgets::PlaceTopLeft(SceneObject* object, float x, float y, float width, float height) {
    RectTransform* r = RectOf(object);
    r->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(0.0f, 1.0f));
    r->SetPivot(glm::vec2(0.0f, 1.0f));
    r->SetSizeDelta(glm::vec2(width, height));
    // Anchored y grows upwards while callers count downwards, hence the sign change: y = 20 is
    // stored as -20.
    r->SetAnchoredPosition(glm::vec2(x, -y));
}

void ShellWidgets::PlaceH(SceneObject* object, float inset, float width, float height) {
    RectTransform* r = RectOf(object);
    // The sign bit, not a comparison with zero, picks the edge, so -0.0f sits flush with the right
    // edge and 0.0f with the left. An inset of -8 leaves 8 units between the object's right edge
    // and the parent's.
    const bool right = std::signbit(inset);
    r->SetAnchors(glm::vec2(right ? 1.0f : 0.0f, 0.5f), glm::vec2(right ? 1.0f : 0.0f, 0.5f));
    r->SetPivot(glm::vec2(right ? 1.0f : 0.0f, 0.5f));
    r->SetSizeDelta(glm::vec2(width, height));
    r->SetAnchoredPosition(glm::vec2(inset, 0.0f));
}

// `size` is relative to the anchors: a plain size where they coincide, an addition to the parent's
// size where they span it.
RectTransform* ShellWidgets::Place(SceneObject* o, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                                   glm::vec2 pos, glm::vec2 size) {
    RectTransform* r = RectOf(o);
    r->SetAnchors(anchorMin, anchorMax);
    r->SetPivot(pivot);
    r->SetAnchoredPosition(pos);
    r->SetSizeDelta(size);
    return r;
}

// Unlike Panel, the image is not stretched, so callers size its rectangle themselves.
Image* ShellWidgets::Img(SceneObject* parent, const std::string& name, glm::vec4 color, bool raycast) {
    Image* img = UiControls::CreateImage(parent, name, color);
    img->raycastTarget = raycast;
    return img;
}

Engine::SceneObject* ShellWidgets::DimmedBox(Engine::SceneObject* root, glm::vec2 size) {
    RectOf(root)->StretchToParent();
    // The dim layer takes pointer hits to keep clicks beside the box from reaching the controls
    // behind the dialog.
    ShellWidgets::Panel(root, "Dim", glm::vec4(0, 0, 0, 0.6f), true);
    Engine::SceneObject* box = CreateUiObject("Box", root);
    RectTransform* r = RectOf(box);
    r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    r->SetPivot({0.5f, 0.5f});
    r->SetSizeDelta(size);
    ShellWidgets::Panel(box, "Bkg", ShellColors::Pane(), true);
    return box;
}

Engine::UI::Button* ShellWidgets::OkButton(Engine::SceneObject* box, std::function<void()> onClick) {
    Engine::UI::Button* close = ShellWidgets::TextButton(box, "Close", "OK", std::move(onClick));
    // The box is made before the text tables are read: its word is set when it first shows.
    if (Engine::SceneObject* label = close->Owner()->FindChild("Label")) label->AddComponent<LOCText>()->LOCKey = "_ok";
    RectTransform* c = RectOf(close->Owner());
    c->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    c->SetPivot({0.5f, 0.0f});
    c->SetSizeDelta({200, 52});
    // With its height of 52 the button covers the box from 16 to 68 units above the bottom edge;
    // other content should stay above that.
    c->SetAnchoredPosition({0, 16});
    return close;
}

void ShellWidgets::PlaceTop(Engine::SceneObject* object, float top, float height) {
    RectTransform* r = RectOf(object);
    r->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    r->SetPivot(glm::vec2(0.5f, 1.0f));
    // The anchors already span the parent's width, so a width of 0 means exactly as wide as the
    // parent.
    r->SetSizeDelta(glm::vec2(0.0f, height));
    r->SetAnchoredPosition(glm::vec2(0.0f, -top));
}

void ShellWidgets::PlaceTopRight(Engine::SceneObject* object, float x, float y, float width, float height) {
    RectTransform* r = RectOf(object);
    r->SetAnchors(glm::vec2(1.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    r->SetPivot(glm::vec2(1.0f, 1.0f));
    r->SetSizeDelta(glm::vec2(width, height));
    // Both offsets point inwards: x = 10, y = 20 puts the corner 10 left of and 20 below the
    // parent's.
    r->SetAnchoredPosition(glm::vec2(-x, -y));
}

Button* ShellWidgets::IconTextButton(Engine::SceneObject* parent, const std::string& name, const std::string& icon,
                                     const std::string& text, std::function<void()> onClick) {
    Button* b = ShellWidgets::TextButton(parent, name, text, std::move(onClick));
    Image* img = ShellWidgets::Panel(b->Owner(), "Icon", ShellColors::Front(), false);
    img->SetIcon(icon);
    img->preserveAspect = true;
    // Panel stretched the icon over the whole button, so it must be placed after that call.
    ShellWidgets::PlaceH(img->Owner(), 8, 28, 28);
    // The left inset of 40 is the icon's 8 + 28 plus a gap of 4. The text is centred in what
    // remains, so it sits 18 units right of the button's middle.
    RectOf(LabelOf(b)->Owner())->StretchToParent(glm::vec2(40, 0), glm::vec2(-4, 0));
    return b;
}

SceneObject* ShellWidgets::Child(SceneObject* parent, const std::string& name) { return CreateUiObject(name, parent); }

Image* ShellWidgets::Area(SceneObject* parent, const std::string& name, float top, float bottom, glm::vec4 color) {
    SceneObject* o = CreateUiObject(name, parent);
    RectTransform* r = RectOf(o);
    r->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    r->SetOffsetMin({0.0f, bottom});
    // The upper offset is measured from the parent's top edge, so it is negative: top 50 and
    // bottom 30 in a parent 720 tall leave 640.
    r->SetOffsetMax({0.0f, -top});
    auto* img = o->AddComponent<Image>();
    img->color = color;
    // Decided once from the colour given here; a later change of alpha does not switch hits on or
    // off.
    img->raycastTarget = color.a > 0.0f;
    return img;
}

Image* ShellWidgets::Icon(SceneObject* parent, const std::string& name, const std::string& svg, float size) {
    Image* i = Img(parent, name, glm::vec4(1.0f), false);
    i->SetIcon(svg);
    i->preserveAspect = true;
    RectOf(i->Owner())->SetSizeDelta({size, size});
    return i;
}

Label* ShellWidgets::Caption(SceneObject* parent, const std::string& name, float size, HAlign align) {
    Label* l = UiControls::CreateLabel(parent, name, "", size);
    l->alignment = align;
    l->wrap = false;
    l->raycastTarget = false;
    return l;
}

SceneObject* ShellWidgets::IconAt(SceneObject* parent, const std::string& name, const std::string& svg,
                                  glm::vec2 anchor, glm::vec2 pos, float size, std::function<void()> onClick) {
    SceneObject* o = Child(parent, name);
    // The extra 12 gives a margin of 6 around the icon: size 34 has a hit area of 46.
    Place(o, anchor, anchor, {0.5f, 0.5f}, pos, {size + 12, size + 12});
    // Fully transparent, yet the only graphic here that takes hits, as the icon takes none.
    Img(o, "Hit", glm::vec4(0.0f), true);
    RectOf(o->FindChild("Hit"))->StretchToParent();
    o->AddComponent<Button>()->onClick.AddListener(std::move(onClick));
    Icon(o, "Icon", svg, size);
    return o;
}

UIIcon* ShellWidgets::IconWidget(SceneObject* parent, const std::string& name, const std::string& svg, glm::vec2 anchor,
                                 glm::vec2 pos, float size, std::function<void()> onClick) {
    // The widget is added last, when the "Hit" and "Icon" children already exist.
    return IconAt(parent, name, svg, anchor, pos, size, std::move(onClick))->AddComponent<UIIcon>();
}

// `bkg` is written without a check, so it must not be null.
InputField* ShellWidgets::Typing(SceneObject* parent, Image** bkg) {
    Image* back = Img(parent, "InputBkg", {0.06f, 0.07f, 0.09f, 1}, true);
    RectOf(back->Owner())->StretchToParent();
    InputField* field = UiControls::CreateInputField(back->Owner(), "InputField");
    RectOf(field->Owner())->StretchToParent({4, 2}, {-4, -2});
    if (field->textComponent) field->textComponent->fontSize = kText;
    // The field is a child of the background and both are switched off, so opening it means
    // activating both.
    back->Owner()->SetActive(false);
    field->Owner()->SetActive(false);
    *bkg = back;
    return field;
}

void ShellWidgets::LocaliseTree(Engine::SceneObject* root) {
    if (!root) return;
    // Empty texts are skipped before their first character is read. A replaced text no longer
    // starts with "_" unless its translation does, so running this again leaves it alone.
    for (Label* label : root->GetComponentsInChildren<Label>(true))
        if (!label->Text().empty() && label->Text()[0] == '_') label->SetText(Extension::LocString(label->Text()));
}

// Finds the child by the name that IconButton and IconTextButton give it; a plain TextButton has
// no such child.
Image* ShellWidgets::IconOf(Button* button) { return FindComponent<Image>(button->Owner(), "Icon"); }

Label* ShellWidgets::LabelOf(Button* button) { return FindComponent<Label>(button->Owner(), "Label"); }

namespace {
// Rec. 709 weights, which add up to 1: black gives 0 and white 1. Alpha is ignored.
float Luminance(const glm::vec4& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
} // namespace

glm::vec4 ShellWidgets::ReadableOn(const glm::vec4& bkg, const glm::vec4& preferred) {
    constexpr float kMinContrast = 0.4f;
    const float b = Luminance(bkg);
    // For example, Dim() on Pane() compares about 0.46 with 0.16; the difference of 0.30 is below
    // 0.4, so the pane, being dark, gets Front().
    if (std::abs(Luminance(preferred) - b) >= kMinContrast) return preferred;
    return b > 0.5f ? ShellColors::Bkg() : ShellColors::Front();
}

} // namespace Quorvel::UI
