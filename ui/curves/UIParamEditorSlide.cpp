// The parameter editor's slides over the property panel. Positions are horizontal offsets from
// the place the screen layout gives the panel (its rest place): W (the panel's width) is one panel
// to the side.
#include "core/Config.h"
#include "core/PlayerConfig.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "model/params/AnimParam.h"
#include "ui/curves/UIExpressionEditor.h"
#include "ui/curves/UIInfluencerEditor.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/curves/UIParamHeader.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropList.h"

#include <algorithm>

namespace Quorvel::UI {

namespace {
constexpr float kSlide = 0.3f, kListSlideIn = 0.6f;

bool Landscape() { return Config::Instance().Orientation() != EOrientation::Portrait; }

// In landscape the panel comes from and leaves towards the screen edge its region sits at.
float LandscapeSide() { return PlayerConfig::LandscapeUILayout() != 0 ? 1.0f : -1.0f; }

Engine::UI::RectTransform* PropListRect() {
    UIPropContainer* panel = UIPropContainer::Instance();
    return panel && panel->PropList ? Engine::UI::RectOf(panel->PropList->Owner()) : nullptr;
}

void SetX(Engine::UI::RectTransform* r, float x) {
    if (r) r->SetAnchoredPosition({x, r->AnchoredPosition().y});
}

float XOf(Engine::UI::RectTransform* r) { return r ? r->AnchoredPosition().x : 0.0f; }

Engine::UI::CanvasGroup* NodeStripGroup() {
    UIParamEditor* editor = UIParamEditor::Instance();
    Engine::SceneObject* strip = editor ? editor->NodeStrip.Get() : nullptr;
    if (!strip) return nullptr;
    auto* group = strip->GetComponent<Engine::UI::CanvasGroup>();
    return group ? group : strip->AddComponent<Engine::UI::CanvasGroup>();
}
} // namespace

void UIParamEditor::SetNodeStripAlpha(float a) {
    if (Engine::UI::CanvasGroup* g = NodeStripGroup()) g->alpha = a;
}

void UIParamEditor::SetPropListX(float x) { SetX(PropListRect(), x); }

// The layout may move the panel between slides (a resize, a turned screen), so the rest place is
// read whenever no slide of the panel runs; during one it is the place that slide began from.
float UIParamEditor::restX() {
    const bool sliding = std::any_of(slides_.begin(), slides_.end(), [](const auto& t) { return t->IsActive(); });
    if (!sliding) restX_ = XOf(Rect());
    return restX_;
}

void UIParamEditor::moveTo(float offset) { SetX(Rect(), restX_ + offset); }

void UIParamEditor::killSlides() {
    for (const auto& t : slides_)
        if (t) t->Kill(false);
    slides_.clear();
}

void UIParamEditor::slideIn(bool doAnim) {
    restX();
    killSlides();
    closing_ = false;
    const float W = Rect()->Width();
    Engine::Handle<UIParamEditor> handle(this);
    auto moveSelf = [handle](float x) {
        if (UIParamEditor* p = handle.Get()) p->moveTo(x);
    };
    if (!doAnim) {
        moveTo(0.0f);
        ShowPropPanel(false);
        return;
    }
    const float from = Landscape() ? LandscapeSide() * W : -W;
    moveTo(from);
    slides_.push_back(Engine::Tweens::To(from, 0.0f, kSlide, moveSelf)->SetTarget(Owner()));
    if (Landscape()) {
        ShowPropPanel(false);
        return;
    }
    slides_.push_back(Engine::Tweens::To(XOf(PropListRect()), W, kListSlideIn, SetPropListX));
    auto* group = NodeStripGroup();
    slides_.push_back(
        Engine::Tweens::To(group ? group->alpha : 1.0f, 0.0f, kSlide, SetNodeStripAlpha)->OnComplete([handle] {
            if (UIParamEditor* p = handle.Get(); p && !p->closing_) ShowPropPanel(false);
        }));
}

void UIParamEditor::finishClose() {
    if (InfluencerEditor->Owner()->ActiveSelf()) InfluencerEditor->Deactivate();
    if (ExpressionEditor->Owner()->ActiveSelf()) ExpressionEditor->Deactivate(true);
    closing_ = false;
    moveTo(0.0f); // hidden at its rest place, so the next layout and slide start from there
    Owner()->SetActive(false);
}

void UIParamEditor::slideOut(bool doAnim) {
    restX();
    killSlides();
    if (!doAnim) {
        finishClose();
        SetPropListX(0.0f);
        SetNodeStripAlpha(1.0f);
        return;
    }
    closing_ = true;
    const float W = Rect()->Width();
    Engine::Handle<UIParamEditor> handle(this);
    auto moveSelf = [handle](float x) {
        if (UIParamEditor* p = handle.Get()) p->moveTo(x);
    };
    const float to = Landscape() ? LandscapeSide() * W : -W;
    slides_.push_back(Engine::Tweens::To(XOf(Rect()) - restX_, to, kSlide, moveSelf)->SetTarget(Owner()));
    if (!Landscape()) {
        auto* group = NodeStripGroup();
        slides_.push_back(Engine::Tweens::To(group ? group->alpha : 0.0f, 1.0f, kSlide, SetNodeStripAlpha));
    }
    slides_.push_back(Engine::Tweens::To(XOf(PropListRect()), 0.0f, kSlide, SetPropListX)->OnComplete([handle] {
        if (UIParamEditor* p = handle.Get(); p && p->closing_) p->finishClose();
    }));
    // The property panel flashes the row of the parameter that was edited.
    if (UIPropContainer* panel = UIPropContainer::Instance(); panel && ParamItem && ParamItem->Param())
        panel->HighlightParams({ParamItem->Param()});
}

} // namespace Quorvel::UI
