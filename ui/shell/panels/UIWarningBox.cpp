/*
 * Builds a hidden row of icon and text, then fills, sizes, colours and shows it on request.
 * Activate and Activate2 both end in show, where a negative height means fitting the text; they
 * differ only in how they treat a height that is not negative.
 */
#include "ui/shell/panels/UIWarningBox.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/shell/canvas/ShellWidgets.h"

namespace Quorvel::UI {

using namespace Engine::UI;

namespace {
// The icon spans 12 to 44, so text starting at 56 leaves a gap of 12.
constexpr float IconSize = 32.0f, TextLeft = 56.0f;
}

UIWarningBox* UIWarningBox::Create(Engine::SceneObject* parent, float width) {
    Engine::SceneObject* root = CreateUiObject("WarningBox", parent);
    RectOf(root)->SetSizeDelta(glm::vec2(width, DefaultHeight));
    auto* w = root->AddComponent<UIWarningBox>();
    w->Icon = CreateUiObject("Icon", root)->AddComponent<Image>();
    w->Icon->raycastTarget = false;
    w->Icon->preserveAspect = true;
    w->Icon->SetIcon("SVG/warning");
    ShellWidgets::PlaceH(w->Icon->Owner(), 12.0f, IconSize, IconSize);
    w->Info = ShellWidgets::Text(root, "Info", "", 16.0f);
    w->Info->wrap = true;
    RectOf(w->Info->Owner())->StretchToParent(glm::vec2(TextLeft, 5.0f), glm::vec2(-12.0f, -5.0f));
    root->SetActive(false);
    return w;
}

void UIWarningBox::show(const std::string& info, float height, Type type) {
    Owner()->SetActive(true);
    Info->SetText(info);
    if (height < 0.0f) {
        // Repeats the insets set in Create, so the two must change together. A row 400 wide leaves
        // 332 for the text; text 40 high then gives a row of 50.
        const float textWidth = RectOf(Owner())->Rect().width - TextLeft - 12.0f;
        height = Info->MeasureText(textWidth).y + 10.0f;
    }
    RectOf(Owner())->SetHeight(height);
    Icon->color = type == Type::Warning ? glm::vec4(1.0f, 0.92156863f, 0.015686275f, 1.0f)
                                        : glm::vec4(0.0f, 1.0f, 0.0f, 1.0f);
    Canvas::MarkDirty();
}

void UIWarningBox::Activate(const std::string& info, float defaultHeight, Type type) {
    // Only the sign of the argument counts: 30 gives a row of 80.
    show(info, defaultHeight < 0.0f ? -1.0f : DefaultHeight, type);
}

void UIWarningBox::Activate2(const std::string& info, float defaultHeight, Type type) {
    // Here 30 gives a row of 30.
    show(info, defaultHeight, type);
}

void UIWarningBox::Deactivate() { Owner()->SetActive(false); }

} // namespace Quorvel::UI
