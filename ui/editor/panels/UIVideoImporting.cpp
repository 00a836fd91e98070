/*
 * Builds and drives a blocking progress panel on the overlay canvas: a dimmed full-screen root, a
 * centred box, a wrapped text and a bar that fills from the left. Instance builds the objects once
 * and keeps the widget in a file-wide handle, while Existing just reads that handle, so asking for
 * the panel that way creates nothing. Show and Deactivate switch the whole root on and off, and
 * OnDestroy empties the handle so that a later Instance builds a fresh panel.
 */
#include "ui/editor/panels/UIVideoImporting.h"

#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/ShellWidgets.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace Engine::UI;

namespace {
Engine::Handle<UIVideoImporting> s_panel;
constexpr float PanelW = 520.0f, PanelH = 130.0f, BarW = 440.0f, BarH = 10.0f;
} // namespace

UIVideoImporting* UIVideoImporting::Existing() { return s_panel.Get(); }

UIVideoImporting* UIVideoImporting::Instance() {
    if (UIVideoImporting* p = s_panel.Get()) return p;
    UIOverlay* overlay = UIOverlay::Instance();
    if (!overlay) return nullptr;
    // A full-screen blocker: nothing underneath takes input while a video is being imported.
    Engine::SceneObject* root = CreateUiObject("VideoImporting", overlay->Owner());
    RectOf(root)->StretchToParent();
    root->AddComponent<Image>()->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.45f);
    Engine::SceneObject* panel = ShellWidgets::Panel(root, "Panel", ShellColors::Bar())->Owner();
    RectTransform* pr = RectOf(panel);
    pr->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    pr->SetPivot(glm::vec2(0.5f));
    pr->SetSizeDelta(glm::vec2(PanelW, PanelH));
    pr->SetAnchoredPosition(glm::vec2(0.0f));

    // The widget sits on the root, not on the box, so Owner() in the methods below means the
    // blocker with everything on it.
    auto* w = root->AddComponent<UIVideoImporting>();
    w->Info = ShellWidgets::Text(panel, "Info", "", 18.0f, HAlign::Center);
    w->Info->wrap = true;
    // The lower inset of 40 keeps the text clear of the bar, which spans 22 to 32 above the
    // panel's bottom edge.
    RectOf(w->Info->Owner())->StretchToParent(glm::vec2(24.0f, 40.0f), glm::vec2(-24.0f, -16.0f));
    w->ProgressBkg = ShellWidgets::Panel(panel, "ProgressBkg", ShellColors::Pane(), false);
    RectTransform* bkg = RectOf(w->ProgressBkg->Owner());
    bkg->SetAnchors(glm::vec2(0.5f, 0.0f), glm::vec2(0.5f, 0.0f));
    bkg->SetPivot(glm::vec2(0.5f, 0.0f));
    bkg->SetSizeDelta(glm::vec2(BarW, BarH));
    bkg->SetAnchoredPosition(glm::vec2(0.0f, 22.0f));
    w->ProgressFill = ShellWidgets::Panel(w->ProgressBkg->Owner(), "ProgressFill", ShellColors::Accent(), false);
    RectTransform* fill = RectOf(w->ProgressFill->Owner());
    // Anchor and pivot share the left edge, so Show can grow the fill by its width alone and the
    // left end stays put.
    fill->SetAnchors(glm::vec2(0.0f, 0.5f), glm::vec2(0.0f, 0.5f));
    fill->SetPivot(glm::vec2(0.0f, 0.5f));
    fill->SetSizeDelta(glm::vec2(0.0f, BarH));
    fill->SetAnchoredPosition(glm::vec2(0.0f));
    root->SetActive(false);
    s_panel = Engine::Handle<UIVideoImporting>(w);
    return w;
}

void UIVideoImporting::Show(const std::string& info, float p) {
    Owner()->SetActive(true);
    RectOf(Owner())->SetAsLastSibling();
    Info->SetText(info);
    const float fraction = std::clamp(p, 0.0f, 1.0f); // NaN stays 0 through the comparisons below
    RectTransform* fill = RectOf(ProgressFill->Owner());
    // With the 440 wide track, p = 0.25 gives 110, and p = 1.5 is clamped to 1 and gives 440.
    const float width = RectOf(ProgressBkg->Owner())->SizeDelta().x * (fraction > 0.0f ? fraction : 0.0f);
    fill->SetSizeDelta(glm::vec2(width, fill->SizeDelta().y));
    Canvas::MarkDirty();
}

void UIVideoImporting::Deactivate() {
    // Tested before the switch, because afterwards ActiveSelf would be false; hiding an already
    // hidden panel marks nothing dirty.
    if (Owner()->ActiveSelf()) Canvas::MarkDirty();
    Owner()->SetActive(false);
}

bool UIVideoImporting::Shown() const { return Owner()->ActiveInHierarchy(); }

void UIVideoImporting::OnDestroy() {
    // The comparison keeps a panel that is not the remembered one from clearing the handle of the
    // one that is.
    if (s_panel.Get() == this) s_panel = nullptr;
}

} // namespace Quorvel::UI
