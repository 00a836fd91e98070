#include "ui/editor/UIAdjust.h"

#include "core/Config.h"
#include "core/Env.h"
#include "core/PlayerConfig.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/props/UIPropContainer.h"
#include "ui/editor/UILayout.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/kit/PanelFrame.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeEditor.h"


namespace Quorvel::UI {
namespace {
bool Landscape() { return Config::Instance().Orientation() == EOrientation::Landscape; }

void ApplyScale(Engine::UI::CanvasScaler* scaler, float s) {
    if (!scaler) return;
    if (s > 0.0f) {
        scaler->uiScaleMode = Engine::UI::ScaleMode::ConstantPixelSize;
        scaler->scaleFactor = s;
    } else {
        scaler->uiScaleMode = Engine::UI::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {850.0f, 600.0f};
        scaler->matchWidthOrHeight = 0.0f;
    }
}

// The editor root's, which follows the window.
UIAdjust* current() {
    UICanvasApp* app = UICanvasApp::Instance();
    return app ? app->Adjust : nullptr;
}

UILayout* layout() {
    UICanvasApp* app = UICanvasApp::Instance();
    return app ? app->Layout : nullptr;
}
} // namespace

int UIAdjust::UISize() { return PlayerConfig::UISize(); }

float UIAdjust::SizeMultiplier() {
    if (!Env::IsPC()) return 1.0f;
    const float f = PlayerConfig::UISizeFactor(UISize());
    if (f <= 0.0f) return 1.0f;
    return f / PlayerConfig::UISizeFactor(static_cast<int>(EUISize::Medium));
}

float UIAdjust::HomeWidth() {
    UIAdjust* a = current();
    if (a && a->HomeCanvas)
        if (auto* c = a->HomeCanvas->Owner()->GetComponent<Engine::UI::Canvas>()) return c->Rect()->Width();
    // Without a home screen the editor canvas is the one the panes split.
    if (UILayout* l = layout(); l && l->Group) return l->Group->Width();
    return Engine::UI::Canvas::ScreenSize().x;
}

float UIAdjust::LEFT_WIDTH() { return HomeWidth() * PanelFrame::PaneSplit() / PanelFrame::SPLIT_UNITS; }

float UIAdjust::RIGHT_WIDTH() { return HomeWidth() * (1.0f - PanelFrame::PaneSplit() / PanelFrame::SPLIT_UNITS); }

float UIAdjust::REF_WIDTH_LEFT_CENTER() {
    const float w = HomeWidth();
    float v = (w + RIGHT_WIDTH()) / 2.0f - RIGHT_WIDTH();
    const glm::vec2 screen = Engine::UI::Canvas::ScreenSize();
    if (screen.x > screen.y) {
        UILayout* l = layout();
        v -= (l ? l->LeftOffset : 0.0f) / 2.0f;
    }
    return v;
}

float UIAdjust::REF_WIDTH_RIGHT_CENTER() { return (HomeWidth() - RIGHT_WIDTH()) / 2.0f; }

void UIAdjust::Reset() {
    if (UIAdjust* a = current()) a->apply();
}

void UIAdjust::apply() {
    const float s = PlayerConfig::UIScale();
    ApplyScale(AppCanvas, s);
    ApplyScale(HomeCanvas, s);
    if (AppCanvas && s <= 0.0f) AppCanvas->landscapeReferenceResolution = {1800.0f, 600.0f};
    Engine::UI::Canvas::MarkDirty();
}

void UIAdjust::Awake() {
    apply();
    resolution_ = Engine::UI::Canvas::ScreenSize();
}

// A desktop window was resized: the regions are placed again (the Part's landscape re-layout; a
// portrait window takes its full layout reset), then the time panels take the time bar's scroll
// and zoom again for their new widths.
void UIAdjust::Update() {
    if (!Env::IsPC()) return; // phones re-lay out through the orientation change
    const glm::vec2 screen = Engine::UI::Canvas::ScreenSize();
    if (screen == resolution_) return;
    resolution_ = screen;
    UILayout* l = layout();
    if (!l) return;
    // A window turned to the other orientation: the editor builds its regions anew (UICanvasApp).
    if (UICanvasApp* app = UICanvasApp::Instance(); app && app->View() && app->BuiltLandscape() != Landscape()) return;
    if (Landscape()) {
        l->RefreshDynamicLandscape();
    } else {
        l->Reset();
        l->Refresh(false);
    }
    if (UITimeEditor* clips = UITimeEditor::Instance(); clips && clips->Owner()->ActiveInHierarchy())
        clips->SyncScrollWithTimebar();
    if (UIPropContainer* props = UIPropContainer::Instance()) props->SyncScrollWithTimebar();
    if (UIParamEditor::IsShown())
        if (UIParamEditor* editor = UIParamEditor::Instance()) editor->SyncScroll();
    if (UITimeBar* bar = UITimeBar::Instance(); bar && bar->Node()) bar->OnZoom(bar->CurZoom);
}

} // namespace Quorvel::UI
