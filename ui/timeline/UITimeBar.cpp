/*
 * Shows one node's time range as a ruler, a scrub line and a cache strip, and turns pointer
 * positions, key times and zoom steps into the node's local time. The scrub line's scroll leads:
 * SyncScroll copies it to the strip and the ruler, then tells outside listeners. Two fractions are
 * in play, one of the node's duration and one of the range shown on the bar, and TimeAxis::ToBar
 * and FromBar convert between them. The zoom lives in UIStyle, shared with the clip editor, as
 * content width over view width. Without a node from Activate, seeking, zooming and jumping return
 * early.
 */
#include "ui/timeline/UITimeBar.h"

#include "ui/props/UIPropContainer.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/Env.h"
#include "engine/app/Time.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Scrollbar.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/NData.h"
#include "model/params/PKeyFrame.h"
#include "model/playback/FetchManager.h"
#include "model/playback/PlaybackServices.h"
#include "engine/ui/Button.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/timeline/TimeAxis.h"
#include "ui/timeline/TimeScroll.h"
#include "ui/timeline/UIPreviewStatus.h"
#include "ui/timeline/UITimeLine.h"
#include "ui/timeline/UITimeScale.h"
#include "ui/hooks/EditorEvents.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvel::UI {

using namespace Engine::UI;

namespace {
constexpr float RulerHeight = 34.0f, StatusHeight = 8.0f;
// The editor's bar (it is built with the editor's regions, one at a time).
Engine::Handle<UITimeBar> s_bar;

// Spans the parent's width from left to its right edge, with the top edge top units down. A
// positive height fixes the band: height 34 at top 60 covers 60 to 94. Zero or less stretches it
// towards the parent's bottom and leaves -height as a margin there, so -8 ends 8 units above the
// bottom.
void band(Engine::SceneObject* o, float top, float height, float left) {
    RectTransform* r = RectOf(o);
    if (height > 0.0f) {
        r->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
        r->SetPivot(glm::vec2(0.5f, 1.0f));
        r->SetOffsetMin(glm::vec2(left, -top - height));
        r->SetOffsetMax(glm::vec2(0.0f, -top));
    } else {
        r->StretchToParent(glm::vec2(left, -height), glm::vec2(0.0f, -top));
    }
}

bool isPortrait() { return Config::Instance().Orientation() != EOrientation::Landscape; }
} // namespace

UITimeBar* UITimeBar::Instance() { return s_bar.Get(); }

UITimeBar* UITimeBar::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* o = CreateUiObject("TimeBar", parent);
    auto* bar = o->AddComponent<UITimeBar>();
    s_bar = Engine::Handle<UITimeBar>(bar);
    bar->Bkg = o->AddComponent<Image>();
    bar->Bkg->color = UIStyle::Instance().Bkg(1);
    bar->TimeScale = UITimeScale::Create(o);
    bar->TimeLine = UITimeLine::Create(o, bar);
    bar->Status = UIPreviewStatus::Create(o);
    // A child of the scrolled content, so it pans with the content and its x is simply a fraction
    // of the content width. The scrub line must be built before it.
    Engine::SceneObject* play = CreateUiObject("PlayIndicator", bar->TimeLine->Scroll->content->Owner());
    RectTransform* pr = RectOf(play);
    pr->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f, 1.0f));
    pr->SetSizeDelta(glm::vec2(2.0f, 0.0f));
    bar->PlayIndicator = play->AddComponent<Image>();
    bar->PlayIndicator->color = UIStyle::Instance().PaletteColor(0);
    // Pointer hits pass through the play line to what lies under it.
    bar->PlayIndicator->raycastTarget = false;
    play->SetActive(false);
    // The upper area (shown while expanded) and the left pad with the expand button (portrait).
    bar->Up = CreateUiObject("Up", o);
    bar->Up->SetActive(false);
    bar->Left = CreateUiObject("Left", o);
    Button* expand = ShellWidgets::IconButton(bar->Left, "ExpandBtn", "SVG/expand", 48.0f, [bar] { bar->OnExpand(); });
    RectOf(expand->Owner())->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    bar->ExpandBkg = expand->Owner()->GetComponent<Image>();
    // ExpandIcon stays null if the button has no child named Icon, hence the null checks where it
    // is used.
    for (Engine::SceneObject* c : expand->Owner()->Children())
        if (c->Name() == "Icon") bar->ExpandIcon = c->GetComponent<Image>();
    Engine::SceneObject* frame = CreateUiObject("ExpandFrame", o);
    RectOf(frame)->StretchToParent();
    bar->ExpandFrame = frame->AddComponent<Image>();
    bar->ExpandFrame->color = UIStyle::Instance().Bkg(3) * glm::vec4(1, 1, 1, 0.12f);
    bar->ExpandFrame->raycastTarget = false;
    frame->SetActive(false);
    // The editor's Home and End keys, as the other time keys only in the editor's own screens.
    bar->events_ = Engine::Handle<Engine::UI::EventSystem>(Engine::UI::EventSystem::Current());
    // The callbacks hold a raw pointer to the bar, so the returned ids are kept and OnDestroy
    // unregisters them. The conditions are tested when the key is pressed, not here, so a hidden
    // bar ignores the keys.
    if (Engine::UI::EventSystem* events = bar->events_.Get()) {
        const auto when = [bar](void (UITimeBar::*jump)()) {
            return [bar, jump] {
                const auto ctx = OpenProject::Current().Context;
                if (Env::IsPC() && ctx && ctx->DoShortcut() && bar->Owner()->ActiveInHierarchy()) (bar->*jump)();
            };
        };
        bar->shortcuts_.push_back(
            events->AddShortcut(Engine::Key::Home, false, false, when(&UITimeBar::JumpToStart), false, true));
        bar->shortcuts_.push_back(
            events->AddShortcut(Engine::Key::End, false, false, when(&UITimeBar::JumpToEnd), false, true));
    }
    return bar;
}

// The event system is held by a handle because it may be gone before the bar; then there is
// nothing left to unregister.
void UITimeBar::OnDestroy() {
    if (Engine::UI::EventSystem* events = events_.Get())
        for (int id : shortcuts_) events->RemoveShortcut(id);
    shortcuts_.clear();
}

float UITimeBar::ShownDuration() const { return node_ ? TimeAxis::Shown(*node_).Shown() : 0.0f; }

void UITimeBar::layoutBands() {
    const float pad = isPortrait() ? 60.0f : 0.0f;
    const float top = expanded_ ? UpperHeight : 0.0f;
    band(TimeScale->Owner(), top, RulerHeight, pad);
    band(TimeLine->Owner(), top + RulerHeight, Height - RulerHeight - StatusHeight, pad);
    band(Status->Owner(), top + Height - StatusHeight, StatusHeight, pad);
    band(Up, 0.0f, UpperHeight, pad);
    RectTransform* left = RectOf(Left);
    left->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f, 1.0f));
    left->SetPivot(glm::vec2(0.0f, 0.5f));
    left->SetSizeDelta(glm::vec2(pad, 0.0f));
    Left->SetActive(pad > 0.0f);
}

// The bar's height is 100, or 160 with the default upper area while expanded. Bands hang from the
// top edge, so they have to be laid out again whenever expanded_ changes.
void UITimeBar::RefreshExpand() {
    const float h = expanded_ ? UpperHeight + Height : Height;
    RectOf(Owner())->SetHeight(h);
    Up->SetActive(expanded_);
    ExpandFrame->Owner()->SetActive(expanded_);
    if (ExpandIcon) RectOf(ExpandIcon->Owner())->SetLocalZRotation(expanded_ ? 90.0f : 180.0f);
    layoutBands();
}

void UITimeBar::OnExpand() {
    expanded_ = !expanded_;
    RefreshExpand();
    SyncScroll();
    EditorEvents::Get().PanelResized.Invoke();
}

// A null node still shows the bar but clears node_ and leaves the ruler and scrub line as they
// were. It also ends a running edge scroll and zeroes the stored slider value.
void UITimeBar::Activate(const NodePtr& node) {
    CurZoom = 0.0f;
    if (ExpandIcon) ExpandIcon->color = UIStyle::Instance().Front(0);
    if (ExpandBkg) ExpandBkg->color = UIStyle::Instance().Bkg(1);
    RefreshExpand();
    checkMoveRect_.reset();
    Owner()->SetActive(true);
    node_ = node;
    if (!node) return;
    TimeLine->Activate(node);
    const TimeAxis::Range r = TimeAxis::Shown(*node);
    TimeScale->Reset(node->GetTimeLinePos() + r.start, r.Shown());
    // The zoom carried over from the previous node may be out of range for this one's shown
    // duration, so it is clamped before the content width is derived from it. SyncScroll comes
    // after both, or the ruler and strip would copy a stale width.
    UIStyle::Instance().TimeLineZoom = TimeAxis::ClampZoom(UIStyle::Instance().TimeLineZoom, r.Shown());
    TimeLine->Scroll->SetContentWidth(TimeLine->Scroll->ViewWidth() * UIStyle::Instance().TimeLineZoom);
    TimeLine->RefreshSub();
    SyncScroll();
    PlayIndicator->Owner()->SetActive(false);
    RefreshCorners();
}


// For a node whose time range has changed while the bar shows it: rereads the range and hands the
// node to the fetch manager, but leaves node_, zoom and scroll alone.
void UITimeBar::ResetTimeLine(const NodePtr& node) {
    if (!node) return;
    const TimeAxis::Range r = TimeAxis::Shown(*node);
    TimeScale->Reset(node->GetTimeLinePos() + r.start, r.Shown());
    if (auto fetch = OpenProject::Current().FetchMgr) fetch->SetNode(node);
    TimeLine->RefreshSub();
    TimeScale->Refresh();
}

// Both copies come before the refreshes, since the ruler and strip draw from their own scroll.
// Listeners are told last, when the bar's parts already agree.
void UITimeBar::SyncScroll() {
    TimeLine->RefreshScrollBar();
    Status->ScrollRect->CopyFrom(*TimeLine->Scroll);
    TimeScale->ScrollRect->CopyFrom(*TimeLine->Scroll);
    TimeScale->Refresh();
    Status->Refresh();
    if (node_) TimeLine->UpdateIndicatorPos(node_->GetLocalTimeP(), true);
    TimeLine->RefreshKeyFrames();
    if (OnScrolled) OnScrolled();
    EditorEvents::Get().TimeBarScrolled.Invoke();
}

void UITimeBar::ShowPlayIndicator(bool active, float p) {
    PlayIndicator->Owner()->SetActive(active);
    if (!active || !node_) return;
    // While the mapped area is active p is used as a bar fraction unconverted; otherwise it is a
    // fraction of the node's duration and is mapped first. With a content width of 2000, a bar
    // fraction of 0.25 puts the line at 500.
    if (!TimeLine->MappedArea->Owner()->ActiveSelf()) p = TimeAxis::ToBar(TimeAxis::Shown(*node_), p);
    TimeLine->UpdateInfo(p);
    RectOf(PlayIndicator->Owner())->SetAnchoredPosition(glm::vec2(p * TimeLine->Scroll->ContentWidth(), 0.0f));
}

void UITimeBar::EnableCheckMove(std::optional<UiRect> rect) { checkMoveRect_ = rect; }

void UITimeBar::OnClickTimeLine(glm::vec2 pos) { SetIndicatorPos(pos, true, false, true); }

void UITimeBar::SetIndicatorPos(glm::vec2 pos, bool seekImmediately, bool dragging, bool centerOn) {
    if (!node_) return;
    TimeScroll* s = TimeLine->Scroll;
    const float L = s->ViewLeft(), R = s->ViewRight(), W = R - L;
    // Taken from the raw position, before the edge push below can move it out of the view.
    const bool outside = pos.x < L || pos.x > R;
    if (dragging) {
        // Near an edge a drag is pushed further outwards, so the play head can run past the view.
        // For a view 1000 wide in landscape the zone is 100, or 10 on a PC. With a zone of 100, a
        // pointer 40 inside the left edge moves by 100 * 60 * 0.005 = 30, and one on the edge by
        // 50.
        const float zone = W * (isPortrait() ? 0.2f : 0.1f) * (Env::IsPC() ? 0.1f : 1.0f);
        if (pos.x < L + zone) pos.x -= zone * (L + zone - pos.x) * 0.005f;
        else if (pos.x > R - zone) pos.x += zone * (pos.x - (R - zone)) * 0.005f;
    }
    if (TimeAxis::AtMaxZoom(UIStyle::Instance().TimeLineZoom, ShownDuration())) pos.x = TimeScale->SnapToUnit(pos.x);
    // Read before CenterOn scrolls, because afterwards the same screen x would stand for another
    // time.
    float q = s->FractionAt(pos.x);
    if (outside && centerOn) CenterOn(q);
    q = std::clamp(q, 0.0f, 1.0f);
    const float p = TimeAxis::FromBar(TimeAxis::Shown(*node_), q);
    // The order matters: the time is set, then the node's values are renewed for it, and after
    // that the seek, the texts and the canvas handles use them.
    node_->SetLocalTimeP(p);
    node_->ResetTimeDataCheckInRange(-1.0f);
    if (auto fetch = OpenProject::Current().FetchMgr) {
        if (seekImmediately) fetch->DoSeekImmediately(node_);
        else fetch->DoSeek(node_, dragging, true);
    }
    TimeLine->UpdateIndicatorPos(node_->GetLocalTimeP(), true);
    if (UIPropContainer* panel = UIPropContainer::Instance()) {
        panel->UpdateIndicatorPos(false);
        panel->RefreshText();
    }
    // The canvas handles show the values at the new time.
    Logic::PlaybackServices::Get().RefreshTool(-1.0f);
    TimeLine->UpdateInfo(-1.0f);
}

// Takes a fraction of the node's duration and goes through the pointer path, so the snapping at
// the highest zoom applies here too. JumpTo sets the time without it.
void UITimeBar::SetIndicatorPos(float p, bool centerOn) {
    if (!node_) return;
    const float q = TimeAxis::ToBar(TimeAxis::Shown(*node_), p);
    SetIndicatorPos(glm::vec2(TimeLine->Scroll->ScreenXOf(q), 0.0f), true, false, centerOn);
}

// Uses p as the scroll position, which puts the point p of the content at p of the view rather
// than in its middle. With content 4000 and view 1000, p = 0.25 scrolls by 750 and shows the point
// at 1000 - 750 = 250.
void UITimeBar::CenterOn(float p) {
    TimeLine->Scroll->SetNormalized(p);
    TimeLine->RefreshKeyFrames();
    TimeLine->_OnValueChanged();
}

void UITimeBar::Move(glm::vec2 delta) {
    RefreshCorners();
    const float width = Size().x;
    if (width <= 0.0f) return;
    // Dragging right goes back in time, and less so at a higher zoom: 100 of a width of 1000 at
    // zoom 4 gives 0.1 * 2 / 4 = 0.05 of the scroll range.
    const float x = Status->ScrollRect->Normalized() - delta.x / width * 2.0f / UIStyle::Instance().TimeLineZoom;
    TimeLine->Scroll->SetNormalized(std::clamp(x, 0.0f, 1.0f));
    TimeLine->RefreshKeyFrames();
    TimeLine->_OnValueChanged();
}

// With scroll set, deltaZoom is added to the current zoom; otherwise it is the new zoom itself.
// The play head's distance from the view's left edge is measured before and after, and the scroll
// takes up the difference.
void UITimeBar::ZoomKeepPos(float deltaZoom, bool scroll) {
    if (!node_) return;
    TimeScroll* s = TimeLine->Scroll;
    const float L0 = s->ViewLeft(), W = s->ViewRight() - L0;
    const float X0 = RectOf(TimeLine->Indicator->Owner())->WorldCorners()[0].x;
    float zoom = scroll ? UIStyle::Instance().TimeLineZoom + deltaZoom : deltaZoom;
    zoom = TimeAxis::ClampZoom(zoom, ShownDuration());
    UIStyle::Instance().TimeLineZoom = zoom;
    s->SetContentWidth(s->ViewWidth() * zoom);
    TimeLine->RefreshSub();
    TimeLine->UpdateIndicatorPos(node_->GetLocalTimeP(), true);
    const float L1 = s->ViewLeft();
    const float X1 = RectOf(TimeLine->Indicator->Owner())->WorldCorners()[0].x;
    const float C = s->ContentScreenWidth();
    // Content as wide as the view cannot scroll, and the division below would be by zero.
    if (W <= 0.0f || C == W) {
        SyncScroll();
        return;
    }
    // If the play head was 300 into a view of 1000 and is now at 900 with content 4000, the shift
    // is 600 / 3000 = 0.2 of the scroll range, which brings it back to 300.
    const float shift = W * ((X1 - L1) / W - (X0 - L0) / W) / (C - W);
    // When the content is barely wider than the view the quotient explodes, e.g. 300 / 2 = 150, so
    // the scroll is left where it is.
    if (std::fabs(shift) > 100.0f) {
        SyncScroll();
        return;
    }
    s->SetNormalized(s->Normalized() + shift);
    TimeLine->RefreshKeyFrames();
    TimeLine->_OnValueChanged();
}

void UITimeBar::OnZoom(float p) {
    if (!node_) return;
    CurZoom = p;
    // The cube gives fine control at low zoom: p = 0.5 is an eighth of the maximum scale. The
    // current zoom is subtracted because ZoomKeepPos adds it back.
    ZoomKeepPos(p * p * p * TimeAxis::MaxScale(ShownDuration()) - UIStyle::Instance().TimeLineZoom, true);
}

void UITimeBar::OnScroll(PointerEventData& e) {
    // A wheel step zooms by a quarter of the current zoom, so the feel is the same at every zoom.
    const float steps = e.scrollDelta.y;
    if (steps == 0.0f) return;
    ZoomKeepPos(steps * 0.25f * UIStyle::Instance().TimeLineZoom, true);
    e.Use();
}

// Takes world seconds. The position is not clamped here, so the frame steps clamp theirs first;
// the duration check guards the division. Unlike a click, a jump scrolls the bar even if the
// target is already in view.
void UITimeBar::JumpTo(float wtime) {
    if (!node_ || node_->GetTimeLineDuration() <= 0.0f) return;
    const float p = node_->ToLocalTime(wtime) / node_->GetTimeLineDuration();
    node_->SetLocalTimeP(p);
    // The values at the new time, for the texts and handles refreshed below.
    node_->ResetTimeDataCheckInRange(-1.0f);
    if (auto fetch = OpenProject::Current().FetchMgr) fetch->DoSeekImmediately(node_);
    TimeLine->UpdateIndicatorPos(node_->GetLocalTimeP(), true);
    if (UIPropContainer* panel = UIPropContainer::Instance()) {
        panel->UpdateIndicatorPos(false);
        panel->RefreshText();
    }
    Logic::PlaybackServices::Get().RefreshTool(-1.0f);
    TimeLine->UpdateInfo(-1.0f);
    TimeLine->Scroll->SetNormalized(TimeAxis::ToBar(TimeAxis::Shown(*node_), node_->GetLocalTimeP()));
    TimeLine->_OnValueChanged();
}

void UITimeBar::JumpToPrevFrame() {
    if (!node_) return;
    const float t = node_->ToWorldTime(node_->LocalTime, true) - 1.0f / ProjectConfig::Instance().FPS();
    const float pos = node_->GetTimeLinePos();
    // Keeps the step inside the node: with a position of 2 at 25 frames per second, stepping back
    // from 2.01 gives 1.97 and lands on 2.
    JumpTo(std::clamp(t, pos, pos + node_->GetTimeLineDuration()));
}

void UITimeBar::JumpToNextFrame() {
    if (!node_) return;
    const float t = node_->ToWorldTime(node_->LocalTime, true) + 1.0f / ProjectConfig::Instance().FPS();
    const float pos = node_->GetTimeLinePos();
    JumpTo(std::clamp(t, pos, pos + node_->GetTimeLineDuration()));
}

void UITimeBar::JumpToStart() {
    if (node_) JumpTo(node_->ToWorldTime(TimeAxis::Shown(*node_).start, true));
}

void UITimeBar::JumpToEnd() {
    if (node_) JumpTo(node_->ToWorldTime(TimeAxis::Shown(*node_).end, true));
}

void UITimeBar::JumpToPrevKeyFrame() { jumpKey(false); }
void UITimeBar::JumpToNextKeyFrame() { jumpKey(true); }

// Gathers key frames of the bar's node, bookmarks of the context's node and both ends of the
// sub-node, in world time so they compare. They come in no common order, hence the sort; a
// negative index means there is nothing to jump to.
void UITimeBar::jumpKey(bool next) {
    const auto ctx = OpenProject::Current().Context;
    if (!node_ || !ctx) return;
    std::vector<float> list;
    for (const auto& k : node_->GetAllKeyFrames(true, false))
        if (k) list.push_back(k->WorldTime());
    if (ctx->Node) {
        std::vector<std::shared_ptr<Data::BookMark>> marks;
        ctx->Node->GetAllBookMarks(marks);
        for (const auto& b : marks)
            if (b) list.push_back(b->WTime());
    }
    if (const auto sub = ctx->SubNode()) {
        list.push_back(sub->ToWorldTime(sub->GetTimeLineStart(), false));
        list.push_back(sub->ToWorldTime(sub->GetTimeLineEnd(), false));
    }
    std::sort(list.begin(), list.end());
    const int i = TimeAxis::PickJump(list, node_->ToWorldTime(node_->LocalTime, true), next);
    if (i >= 0) JumpTo(list[static_cast<size_t>(i)]);
}

// Runs each frame, with a start distance of 0 meaning no pinch. The midpoint must be inside the
// bar to start, but not to go on. Zoom is computed from the start values, so errors don't add up:
// zoom 3 at distance 200 becomes 4.5 at 300.
void UITimeBar::pinch() {
    auto* es = EventSystem::Current();
    const auto touches = es->InputSource().Touches();
    if (touches.size() != 2 || !node_) {
        pinchStartDistance_ = 0.0f;
        return;
    }
    const glm::vec2 a = touches[0].position, b = touches[1].position;
    RefreshCorners();
    const float d = glm::distance(a, b);
    if (pinchStartDistance_ <= 0.0f) {
        if (!ContainsPoint((a + b) * 0.5f) || d <= 0.0f) return;
        pinchStartDistance_ = d;
        pinchStartZoom_ = UIStyle::Instance().TimeLineZoom;
        return;
    }
    ZoomKeepPos(pinchStartZoom_ * d / pinchStartDistance_, false);
}

void UITimeBar::Update() {
    pinch();
    // A resized window on desktop zooms again from the last slider value.
    const float w = TimeLine->Scroll->ViewWidth();
    // The first frame has no earlier width and is skipped, and changes up to half a unit are
    // ignored.
    if (lastViewWidth_ > 0.0f && std::fabs(w - lastViewWidth_) > 0.5f && node_ && Env::IsPC()) OnZoom(CurZoom);
    lastViewWidth_ = w;
}

// Scrolls while the pointer stays in an edge zone, even if it doesn't move. The pace grows with
// depth, also beyond the edge, and falls with zoom: at zoom 4, a frame of 0.02 s and a depth of 50
// add 0.01 * 50 * 0.01 = 0.005.
void UITimeBar::LateUpdate() {
    if (!checkMoveRect_ || !TimeLine->Scroll->Scrollable()) return;
    auto* es = EventSystem::Current();
    const auto touches = es->InputSource().Touches();
    const float x = touches.empty() ? es->InputSource().MousePosition().x : touches[0].position.x;
    const float L = checkMoveRect_->x, R = checkMoveRect_->x + checkMoveRect_->width;
    const float zone = (R - L) * (isPortrait() ? 0.15f : 0.08f);
    const float speed = 2.0f * Engine::Time::DeltaTime() / UIStyle::Instance().TimeLineZoom;
    float n = TimeLine->Scroll->Normalized();
    if (x < L + zone) n -= speed * (L + zone - x) * 0.01f;
    else if (x > R - zone) n += speed * (x - (R - zone)) * 0.01f;
    else return;
    TimeLine->Scroll->SetNormalized(std::clamp(n, 0.0f, 1.0f));
    TimeLine->_OnValueChanged();
}

} // namespace Quorvel::UI
