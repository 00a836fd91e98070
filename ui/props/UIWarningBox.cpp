/*
 * Builds and fills a row made of a background panel, an icon and a wrapped text. Build creates the
 * parts once and leaves the row hidden, and Create adds an optional fixed width. Both Activate
 * forms end in show, which sets text, colours and icon and records the height that GetHeight
 * reports to lists.
 */
#include "ui/props/UIWarningBox.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/ShellWidgets.h"

namespace Quorvel::UI {

using namespace Engine::UI;

namespace {
constexpr float IconSize = 32.0f, TextLeft = 56.0f, TextRight = 12.0f, TextPad = 5.0f;
}

UIWarningBox* UIWarningBox::Build(Engine::SceneObject& root) {
    // Stretched over the list's width, hanging from its top.
    RectTransform* r = RectOf(&root);
    // The anchors span the parent's width, so a size delta of 0 across means full width, while the
    // height is the delta itself.
    r->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    r->SetPivot(glm::vec2(0.5f, 1.0f));
    r->SetSizeDelta(glm::vec2(0.0f, DefaultHeight));
    auto* w = root.AddComponent<UIWarningBox>();
    w->Bkg = ShellWidgets::Panel(&root, "Bkg", UIStyle::Instance().Bkg(1));
    w->Icon = CreateUiObject("Icon", &root)->AddComponent<Image>();
    w->Icon->raycastTarget = false;
    w->Icon->preserveAspect = true;
    w->Icon->SetIcon("SVG/warning");
    ShellWidgets::PlaceH(w->Icon->Owner(), 12.0f, IconSize, IconSize);
    w->Info = ShellWidgets::Text(&root, "Info", "", 16.0f);
    w->Info->wrap = true;
    w->Info->raycastTarget = false;
    RectOf(w->Info->Owner())->StretchToParent(glm::vec2(TextLeft, TextPad), glm::vec2(-TextRight, -TextPad));
    root.SetActive(false);
    return w;
}

UIWarningBox* UIWarningBox::Create(Engine::SceneObject* parent, float width) {
    UIWarningBox* w = Build(*CreateUiObject("WarningBox", parent));
    if (width > 0.0f) {
        RectTransform* r = RectOf(w->Owner());
        // With both anchors on the left edge the delta becomes the width itself; otherwise it
        // would be added to the parent's.
        r->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(0.0f, 1.0f));
        r->SetPivot(glm::vec2(0.0f, 1.0f));
        r->SetSizeDelta(glm::vec2(width, DefaultHeight));
    }
    return w;
}

void UIWarningBox::show(const std::string& info, float height, Type type) {
    type_ = type;
    Owner()->SetActive(true);
    Info->SetText(info);
    Info->color = UIStyle::Instance().Front(1);
    Bkg->color = UIStyle::Instance().Bkg(1);
    if (height < 0.0f) {
        // Uses the same insets as Build: a row 300 wide leaves 232 for the text, and 40 of wrapped
        // text gives a height of 50. The text must be set before it is measured.
        const float textWidth = RectOf(Owner())->Rect().width - TextLeft - TextRight;
        height = Info->MeasureText(textWidth).y + 2.0f * TextPad;
    }
    height_ = height;
    SetHeight(height);
    Icon->SetIcon(type == Type::Warning ? "SVG/warning" : "SVG/info");
    Icon->color = type == Type::Warning ? glm::vec4(1.0f, 0.92156863f, 0.015686275f, 1.0f)
                                        : glm::vec4(0.0f, 1.0f, 0.0f, 1.0f);
    Canvas::MarkDirty();
}

void UIWarningBox::Activate(const std::string& info, float defaultHeight, Type type) {
    // Only the sign of defaultHeight counts: 120 gives 80 here, but 120 in Activate2.
    show(info, defaultHeight < 0.0f ? -1.0f : DefaultHeight, type);
}

void UIWarningBox::Activate2(const std::string& info, float defaultHeight, Type type) {
    show(info, defaultHeight, type);
}

void UIWarningBox::Deactivate() { Owner()->SetActive(false); }

} // namespace Quorvel::UI
