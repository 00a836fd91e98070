/*
 * Turns presses and drags on a clip row's handle into trims of its clip, working in screen x
 * throughout. A drag runs begin, a series of updates, then end; each update pushes the pointer
 * position near the edges, snaps it in time, limits it and hands it to the row. A press released
 * quickly without a drag cuts at the play head instead. Both paths run between the updater's
 * BeginTime and EndTime and the row's OnBeginTrim and OnEndTrim, so an early exit may come only
 * before these are opened.
 */
#include "ui/timeline/UITimeLineTrim.h"

#include "core/Config.h"
#include "core/Context.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "ops/DataUpdater.h"
#include "ui/kit/UIStyle.h"
#include "ui/timeline/TimeScroll.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeEditor.h"
#include "ui/timeline/UITimeEditorItem.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace Engine::UI;

void UITimeLineTrim::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

float UITimeLineTrim::X() const { return RectOf(Owner())->LocalToScreen(glm::vec2(0.0f)).x; }

void UITimeLineTrim::setX(float x) {
    RectTransform* r = RectOf(Owner());
    r->SetAnchoredPosition(glm::vec2(Container->ToBarLocal(x), r->AnchoredPosition().y));
}

// Keeps two handle widths between the handles; with w_ 10 and the left handle at 300, the right
// one stops at 320. The lower bound is tested first and so wins if the bounds cross. w_ is
// measured when a drag begins, so call this only after that.
float UITimeLineTrim::limit(float x, bool media) const {
    const float m = 2.0f * w_;
    std::optional<float> lo, hi;
    if (Type == EType::Right) {
        lo = Opposite->X() + m;
        if (media) hi = Container->BarRight();
    } else {
        if (media) lo = Container->BarLeft();
        hi = Opposite->X() - m;
    }
    if (lo && x < *lo) return *lo;
    return hi ? std::min(x, *hi) : x;
}

void UITimeLineTrim::OnPointerDown(PointerEventData&) { lastDownTime_ = RealTime(); }

void UITimeLineTrim::OnPointerUp(PointerEventData&) {
    // A negative time means no press is pending; OnBeginDrag sets it so that the release after a
    // drag does not also cut.
    if (lastDownTime_ < 0 || RealTime() - lastDownTime_ >= 0.2) return;
    lastDownTime_ = -1;
    auto node = Container->Node;
    const auto ctx = OpenProject::Current().Context;
    if (!node || !ctx) return;
    auto& updater = Ops::DataUpdater::Main();
    updater.BeginTime(node, true);
    Container->OnBeginTrim();
    if (Type == EType::Right) {
        // The play head's world time is taken before the cut, then turned back into a fraction of
        // the shown node: local time 4 of a duration of 10 gives 0.4.
        const float t = std::max(0.0f, node->ToWorldTime(node->LocalTime, true));
        Container->OnCutRight();
        if (ctx->Node && ctx->Node->GetTimeLineDuration() > 0.0f)
            if (auto* bar = UITimeBar::Instance())
                bar->SetIndicatorPos(ctx->Node->ToLocalTime(t) / ctx->Node->GetTimeLineDuration(), false);
    } else {
        Container->OnCutLeft();
    }
    Container->OnEndTrim();
    updater.EndTime();
}

void UITimeLineTrim::OnBeginDrag(PointerEventData&) {
    lastDownTime_ = -1;
    Container->ResetDoubleClick();
    Container->ClearDragged();
    Container->OnBeginTrim();
    RefreshCorners();
    w_ = Size().x;
    Container->GetNeighbors();
    Ops::DataUpdater::Main().BeginTime(Container->Node, true);
}

void UITimeLineTrim::OnDrag(PointerEventData& e) {
    UITimeEditor* editor = Container->Editor();
    if (!editor || !editor->ScrollRect) return;
    const auto vc =
        (editor->ScrollRect->viewport ? editor->ScrollRect->viewport : RectOf(editor->Owner()))->WorldCorners();
    const float L = vc[0].x, R = vc[2].x;
    const float dx = e.delta.x;
    const bool portrait = Config::Instance().Orientation() != EOrientation::Landscape;
    const float zone = (R - L) * (portrait ? 0.2f : 0.1f);
    float x = std::clamp(e.position.x, L, R);
    // The push grows with depth into the zone. With L 0, R 1000 and a zone of 100, a pointer at 50
    // gives 50 - 100 * 50 * 0.01 = 0, and one at 0 gives -100.
    if (x < L + zone) x -= zone * (L + zone - x) * 0.01f;
    else if (x > R - zone) x += zone * (x - (R - zone)) * 0.01f;
    const bool media = Container->IsTrimable();
    bool live = (x > R - 0.01f && dx > 0.0f) || (x < L + 0.01f && dx < 0.0f);
    float t = Container->GetTimeByPos(x);
    if (editor->Snap) {
        editor->ShowSnapIndicator(0.0f, false);
        // The snap distance is a time that shrinks as the zoom grows: a parent of 100 seconds at
        // zoom 2 gives 1.5 seconds.
        const float minDist = Container->Parent()->GetTimeLineDuration() * 0.03f / UIStyle::Instance().TimeLineZoom;
        Container->Snap(t, 0.0f, minDist);
    }
    // The limit comes after snapping, so a snap target cannot carry the handle past its opposite.
    x = limit(Container->GetPosByTime(t), media);
    if (Type == EType::Right && Container->BarRight() < X() && dx > 0.0f) live = true;
    if (Type == EType::Left && Container->BarLeft() > X() && dx < 0.0f) live = true;
    Ops::DataUpdater::Main().UpdateTime([this, x, live] {
        if (Type == EType::Left) Container->OnTrimLeft(x, live);
        else Container->OnTrimRight(x, live);
    });
    setX(x);
}

void UITimeLineTrim::OnEndDrag(PointerEventData&) {
    float x = X();
    if (Container->IsTrimable()) x = limit(x, true);
    auto& updater = Ops::DataUpdater::Main();
    updater.UpdateTime([this, x] {
        if (Type == EType::Left) Container->OnTrimLeft(x, true);
        else Container->OnTrimRight(x, true);
    });
    if (UITimeEditor* editor = Container->Editor()) editor->ShowSnapIndicatorByPos(0.0f, false);
    Container->OnEndTrim();
    updater.EndTime();
}

} // namespace Quorvel::UI
