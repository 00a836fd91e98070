/*
 * Shows a layer's keys as pooled markers along a clip row. Reset takes the keys from the node and
 * builds the markers, then Refresh places them from the key times and the strip's present width.
 * The strip holds a shared reference to the node until the next Reset, even after Clear. The
 * static pair forwards to the time bar's rows.
 */
#include "ui/timeline/UIKeyMarks.h"

#include "core/Context.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiPool.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/Node.h"
#include "model/params/PKeyFrame.h"
#include "ui/curves/UIParamKey.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeLine.h"

namespace Quorvel::UI {

using Engine::UI::RectOf;

UIKeyMarks* UIKeyMarks::Create(Engine::SceneObject* bar, Widget* row) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject("KeyPreviewGroup", bar);
    RectOf(o)->StretchToParent();
    auto* marks = o->AddComponent<UIKeyMarks>();
    marks->row_ = row;
    return marks;
}

void UIKeyMarks::Clear() {
    for (UIParamKey* k : dopeList_) Engine::UI::UiPool::Destroy(k->Owner());
    dopeList_.clear();
}

// Just forgets the pointers; unlike Clear, it hands no marker to the pool.
void UIKeyMarks::OnDestroy() { dopeList_.clear(); }

// A trimmed layer's bar spans only its kept part.
float UIKeyMarks::fraction(float x) const {
    const auto& tl = node_ ? node_->TimeLine : nullptr;
    if (!tl || !tl->Trimed) return x;
    const float d = node_->GetTimeLineDuration(), span = node_->GetTimeLineEnd() - node_->GetTimeLineStart();
    // In a 10 second layer kept from 2 to 6, a key at 0.4 sits at 0.5, while one at 0.1 falls at
    // -0.25, left of the bar.
    return span > 0.0f ? (x * d - node_->GetTimeLineStart()) / span : x;
}

void UIKeyMarks::Reset(const std::shared_ptr<Logic::Node>& node) {
    // Clearing comes before the checks, so a null node or a context that is not a project leaves
    // the row empty.
    Clear();
    node_ = node;
    const auto& ctx = OpenProject::Current().Context;
    if (!node_ || !ctx || !ctx->IsProject()) return;
    for (const auto& key : node_->GetAllKeyFrames(false, false)) {
        Engine::SceneObject* o = Engine::UI::UiPool::Get(UIParamKey::Template, Owner());
        auto* marker = o ? o->GetComponent<UIParamKey>() : nullptr;
        if (!marker) continue;
        Engine::UI::RectTransform* r = RectOf(o);
        // Anchored to the left edge at mid height, so Refresh can give x as a plain distance from
        // the bar's start.
        r->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
        r->SetLocalScale(glm::vec2(1.0f));
        marker->Activate(UIParamKey::EType::TimeLineSubPreview, nullptr, key, row_);
        dopeList_.push_back(marker);
    }
    Refresh();
}

void UIKeyMarks::Refresh() {
    const float w = Rect()->Width();
    for (UIParamKey* k : dopeList_)
        if (k->PK) RectOf(k->Owner())->SetAnchoredPosition({fraction(k->PK->X()) * w, 0.0f});
}

void UIKeyMarks::ResetTimeBar() {
    if (UITimeBar* bar = UITimeBar::Instance(); bar && bar->TimeLine) bar->TimeLine->ResetKeyFrames();
}

void UIKeyMarks::RefreshTimeBar() {
    if (UITimeBar* bar = UITimeBar::Instance(); bar && bar->TimeLine) bar->TimeLine->RefreshKeyFrames();
}

} // namespace Quorvel::UI
