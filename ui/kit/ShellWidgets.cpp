#include "ui/kit/ShellWidgets.h"
#include "ui/kit/UIStyle.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/SafeInsets.h"

#include <cmath>

namespace Quorvel::UI {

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
    RectOf(iconObject)->StretchToParent(glm::vec2(size * 0.18f), glm::vec2(-size * 0.18f));
    auto* img = iconObject->AddComponent<Image>();
    img->raycastTarget = false;
    img->preserveAspect = true;
    img->SetIcon(icon);
    button->targetGraphic = img;
    if (onClick) button->onClick.AddListener(std::move(onClick));
    return button;
}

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
    r->SetAnchoredPosition(glm::vec2(x, -y));
}

void ShellWidgets::PlaceH(SceneObject* object, float inset, float width, float height) {
    RectTransform* r = RectOf(object);
    const bool right = std::signbit(inset);
    r->SetAnchors(glm::vec2(right ? 1.0f : 0.0f, 0.5f), glm::vec2(right ? 1.0f : 0.0f, 0.5f));
    r->SetPivot(glm::vec2(right ? 1.0f : 0.0f, 0.5f));
    r->SetSizeDelta(glm::vec2(width, height));
    r->SetAnchoredPosition(glm::vec2(inset, 0.0f));
}

} // namespace Quorvel::UI
