/*
 * Builds and drives the bar over the left pane, which names the panel below and carries back, undo
 * and redo. Attach creates the controls once per region and connects them to the top strip; the
 * Activate methods then all go through show, which sets the label, the visible buttons and a
 * fading background. Clicks are forwarded to the top strip, so the actions themselves live in one
 * place. Update refreshes the arrow tints every frame.
 */
#include "ui/editor/bars/UIStatusLeft.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ops/OPManager.h"
#include "ui/kit/UIStyle.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/kit/ShellWidgets.h"

#include <cstdio>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;

namespace {
constexpr float Icon = 52.0f;
constexpr float ColorFade = 0.3f;
const glm::vec4 ExportColor(45.0f / 255.0f, 171.0f / 255.0f, 235.0f / 255.0f, 1.0f);

// The undo and redo icons sit each in its own holder: the holders show and hide as a column.
Button* HeldIcon(SceneObject* region, const std::string& name, const std::string& svg, float inset,
                 std::function<void()> onClick) {
    SceneObject* holder = CreateUiObject(name + "Holder", region);
    ShellWidgets::PlaceH(holder, inset, Icon, Icon);
    Button* b = ShellWidgets::IconButton(holder, name, svg, Icon, std::move(onClick));
    // The icon fills its holder, and show reaches that holder as the icon's parent, so the nesting
    // must stay one level deep.
    RectOf(b->Owner())->StretchToParent();
    return b;
}
} // namespace

// An existing bar is found by its component on the region and only gets its target replaced, so
// repeated calls add no second set of controls.
UIStatusLeft* UIStatusLeft::Attach(SceneObject* region, UIStatus* top) {
    if (auto* existing = region->GetComponent<UIStatusLeft>()) {
        existing->top_ = top;
        return existing;
    }
    auto* s = region->AddComponent<UIStatusLeft>();
    s->top_ = top;
    s->Bkg = ShellWidgets::Panel(region, "Bkg", UIStyle::Instance().Bkg(3));
    s->BackIcon = ShellWidgets::IconButton(region, "BackIcon", "SVG/back", Icon, [s] { s->OnBack(); });
    ShellWidgets::PlaceH(s->BackIcon->Owner(), 8.0f, Icon, Icon);
    s->Label = ShellWidgets::Text(region, "Label", "", 22.0f);
    s->Label->bold = true;
    // The left edge is 16 + 52 = 68, past the back icon that ends at 60. The right edge is -16 -
    // 104 = -120, clear of undo and redo, which reach to -112.
    RectOf(s->Label->Owner())->StretchToParent(glm::vec2(16.0f + Icon, 0.0f), glm::vec2(-16.0f - 2 * Icon, 0.0f));
    s->RedoIcon = HeldIcon(region, "RedoIcon", "SVG/redo", -8.0f, [s] { s->Redo(); });
    s->UndoIcon = HeldIcon(region, "UndoIcon", "SVG/undo", -8.0f - Icon, [s] { s->Undo(); });
    s->RefreshRedoUndoIcon();
    return s;
}

void UIStatusLeft::show(const std::string& label, bool back, const glm::vec4& bkg, bool undoRedo) {
    Label->SetText(label);
    Label->color = UIStyle::Instance().Front(0);
    BackIcon->Owner()->SetActive(back);
    // The label starts where the back icon would be when there is none.
    RectOf(Label->Owner())->SetOffsetMin(glm::vec2(back ? 16.0f + Icon : 16.0f, 0.0f));
    // A fade still running is stopped first, or two tweens would write the same colour in turn.
    // The new one starts from whatever colour has been reached.
    Engine::Tweens::KillTarget(Bkg->Owner());
    Engine::UI::Image* image = Bkg;
    Engine::Tweens::To(Bkg->color, bkg, ColorFade, [image](glm::vec4 c) {
        image->color = c;
        // The tween writes the colour directly, so each step must mark the canvas dirty to be
        // seen. SetTarget is what lets the next KillTarget find this fade.
        Canvas::MarkDirty();
    })->SetTarget(Bkg->Owner());
    UndoIcon->Owner()->Parent()->SetActive(undoRedo);
    RedoIcon->Owner()->Parent()->SetActive(undoRedo);
    Canvas::MarkDirty();
}

// A bar without its back icon has not been built yet and is left alone. The text reads like
// "Inspector(Layer 1)" and is cut at 511 bytes.
void UIStatusLeft::ActivateProp(const std::string& name) {
    if (!BackIcon) return;
    char text[512];
    std::snprintf(text, sizeof text, "%s(%s)", Extension::LocString("_inspector").c_str(), name.c_str());
    show(text, false, UIStyle::Instance().Bkg(3), true);
}

void UIStatusLeft::ActivateParam(const std::string& title) {
    show(title, true, UIStyle::Instance().PaletteColor(9), true);
}

void UIStatusLeft::ActivateToolBox() {
    show(Extension::LocString("_sequencer"), true, UIStyle::Instance().PaletteColor(10), true);
}

// Export is the one mode that hides undo and redo.
void UIStatusLeft::ActivateExport() { show(Extension::LocString("_export"), true, ExportColor, false); }

void UIStatusLeft::OnBack() {
    if (top_) top_->OnBack();
}
void UIStatusLeft::Undo() {
    if (top_) top_->Undo();
}
void UIStatusLeft::Redo() {
    if (top_) top_->Redo();
}

void UIStatusLeft::RefreshRedoUndoIcon() {
    auto tint = [](Button* b, bool on) {
        Graphic* g = b ? b->targetGraphic : nullptr;
        if (!g) return;
        // The single value fills all four components, so a dimmed icon also drops to 0.8 alpha.
        // Unlike the top strip, the buttons stay interactable.
        const glm::vec4 c(on ? 1.0f : 0.8f);
        if (g->color != c) {
            g->color = c;
            Canvas::MarkDirty();
        }
    };
    tint(UndoIcon, Ops::OPManager::Main().UndoCount() > 0);
    tint(RedoIcon, Ops::OPManager::Main().RedoCount() > 0);
}

void UIStatusLeft::Update() { RefreshRedoUndoIcon(); }

} // namespace Quorvel::UI
