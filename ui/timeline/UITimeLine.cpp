/*
 * Draws the scrub line of the open node: read-only clip rows, bookmarks, a play indicator, the
 * time field and a scroll bar over one scrollable content. Activate binds it to a node and
 * rebuilds rows and marks, while the Refresh methods just reposition what is there. Horizontal
 * places are fractions of a duration multiplied by the content width. Pointer input goes to the
 * owning UITimeBar, which moves the play head, while the fetch manager and audio sampler are
 * started and stopped around a scrub.
 */
#include "ui/timeline/UITimeLine.h"

#include "core/AppServices.h"
#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/Util.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiControls.h"
#include "media/audio/AudioSampler.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/NData.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Frame.h"
#include "model/tracking/TrackingServices.h"
#include "ui/kit/UIStyle.h"
#include "ui/timeline/TimeAxis.h"
#include "ui/timeline/TimeScroll.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeEditorHeader.h"
#include "ui/timeline/UITimeEditorItem.h"
#include "ui/hooks/EditorEvents.h"

namespace Quorvel::UI {

using namespace Engine::UI;

// Image must be assigned before this call. The colour is provisional, because ResetBookMarks ends
// with a hover check that repaints the marks.
void UIBookMark::Activate(const std::shared_ptr<Data::BookMark>& bk) {
    BookMark = bk;
    Image->color = UIStyle::Instance().PaletteColor(6);
}

UITimeLine* UITimeLine::Create(Engine::SceneObject* parent, UITimeBar* bar) {
    Engine::SceneObject* o = CreateUiObject("TimeLine", parent);
    // A fully transparent image gives the line an area that can be hit; the rows on top of it take
    // no raycasts.
    auto* hit = o->AddComponent<Image>();
    hit->color = glm::vec4(0.0f);
    auto* t = o->AddComponent<UITimeLine>();
    t->Bar = bar;
    t->Scroll = TimeScroll::Create(o, "Scroll");
    Engine::SceneObject* content = t->Scroll->content->Owner();
    Engine::SceneObject* rows = CreateUiObject("Rows", content);
    RectOf(rows)->StretchToParent(glm::vec2(0.0f, 4.0f), glm::vec2(0.0f, -4.0f));
    auto* layout = rows->AddComponent<Engine::UI::VerticalLayoutGroup>();
    layout->spacing = 2.0f;
    t->Group = layout;
    // Activate casts the list's items to UITimeEditorItem without a check, which depends on this
    // template.
    t->ItemPrefab = UITimeEditorItem::Prefab;
    Engine::SceneObject* mapped = CreateUiObject("MappedArea", content);
    RectTransform* mr = RectOf(mapped);
    mr->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f, 1.0f));
    mr->SetPivot(glm::vec2(0.0f, 0.5f));
    t->MappedArea = mapped->AddComponent<Image>();
    t->MappedArea->color = glm::vec4(1.0f, 1.0f, 1.0f, 0.08f);
    t->MappedArea->raycastTarget = false;
    mapped->SetActive(false);
    t->BookMarkContainer = CreateUiObject("BookMarks", content);
    RectOf(t->BookMarkContainer)->StretchToParent();
    Engine::SceneObject* ind = CreateUiObject("Indicator", content);
    RectTransform* ir = RectOf(ind);
    // Anchored to the left edge, so the x that UpdateIndicatorPos sets is a plain distance along
    // the content.
    ir->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f, 1.0f));
    ir->SetSizeDelta(glm::vec2(3.0f, 0.0f));
    t->Indicator = ind->AddComponent<Image>();
    t->Indicator->raycastTarget = false;
    // The time field and scroll bar hang on the outer object, not on the content, so they stay in
    // place while the axis scrolls.
    t->Time = UITimeParam::Create(o, "Time");
    RectTransform* tr = RectOf(t->Time->Owner());
    tr->SetAnchors(glm::vec2(1.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    tr->SetPivot(glm::vec2(1.0f, 1.0f));
    tr->SetSizeDelta(glm::vec2(104.0f, 22.0f));
    tr->SetAnchoredPosition(glm::vec2(-2.0f, -2.0f));
    t->Time->Owner()->GetComponent<Image>()->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.6f);
    t->Time->Text->fontSize = 14.0f;
    t->ScrollBar = UiControls::CreateScrollbar(o, "ScrollBar", false);
    RectTransform* sb = RectOf(t->ScrollBar->Owner());
    sb->SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f, 0.0f));
    sb->SetPivot(glm::vec2(0.5f, 0.0f));
    sb->SetSizeDelta(glm::vec2(0.0f, 5.0f));
    sb->SetAnchoredPosition(glm::vec2(0.0f));
    t->ScrollBar->onValueChanged.AddListener([t](float v) { t->OnTimeScrollBarChanged(v); });
    t->ScrollBar->Owner()->SetActive(false);
    return t;
}

void UITimeLine::Activate(const NodePtr& node) {
    node_ = node;
    // The active state doubles as the mode flag that RefreshMappedArea and UpdateIndicatorPos
    // test, so it has to be set before the refresh.
    MappedArea->Owner()->SetActive(ProjectConfig::Instance().PreviewRenderMode() == 1);
    RefreshMappedArea();
    RefreshCorners();
    if (node) {
        const auto children = node->ReversedChildList();
        UITimeLine* self = this;
        if (!children.empty()) {
            Reset(static_cast<int>(children.size()), [self, children, node](int i, GroupItem* item) {
                static_cast<UITimeEditorItem*>(item)->Activate(nullptr, children[static_cast<size_t>(i)], node,
                                                               self->Scroll->content, false, false);
            });
        } else {
            // A node without children gets a single row in which it is its own parent. Its offset
            // to itself is 0, and the bottom flag makes a trimmed node fill the line.
            Reset(1, [self, node](int, GroupItem* item) {
                static_cast<UITimeEditorItem*>(item)->Activate(nullptr, node, node, self->Scroll->content, false, true);
            });
        }
        // Overrides the template's row height; the bars inside are stretched vertically and
        // follow.
        for (GroupItem* item : ItemList()) RectOf(item->Owner())->SetSizeDelta(glm::vec2(0.0f, 12.0f));
    }
    // The field shows the play head's world time; a typed world time moves the play head there.
    if (node) {
        UITimeBar* bar = Bar;
        // The callbacks share ownership of the node. A typed time is turned into a fraction of the
        // node's span: 7 with the node at 2 and lasting 10 gives 0.5.
        Time->Activate(
            UITimeParam::EType::Time,
            [node, bar](float f) {
                const float d = node->GetTimeLineDuration();
                if (bar && d > 0.0f) bar->SetIndicatorPos((f - node->GetTimeLinePos()) / d, true);
            },
            [node] { return PlayHeadTime(*node); }, node->GetTimeLinePos(), node->GetTimeLineDuration(), false);
        Time->Enable();
    }
    EditorEvents::Get().TimeLineOpened.Invoke();
    UpdateInfo();
    // Binding a node ends a scrub in progress; later drag events are ignored until a new drag
    // begins.
    Dragging = false;
    ResetKeyFrames();
}

// p is a fraction of the full duration, so 0.5 on a content 800 wide puts the indicator at 400.
void UITimeLine::UpdateIndicatorPos(float p, bool considerTrim) {
    // A bookmark within reach pulls the indicator onto itself. This runs before the trim mapping,
    // because bookmarks are compared in fractions of the full duration.
    const float hovered = CheckBookMarkHover(p);
    if (hovered > 0.0f) p = hovered;
    if (considerTrim && node_) p = TimeAxis::ToBar(TimeAxis::Shown(*node_), p);
    RectOf(Indicator->Owner())->SetAnchoredPosition(glm::vec2(p * Scroll->ContentWidth(), 0.0f));
    // While the mapped area is shown, the bar also marks the root's own play position.
    if (MappedArea->Owner()->ActiveSelf())
        if (const auto root = OpenProject::Current().Root; root && Bar)
            Bar->ShowPlayIndicator(true, root->GetLocalTimeP());
}

void UITimeLine::RefreshKeyFrames() {
    for (GroupItem* item : ItemList())
        if (auto* row = dynamic_cast<UITimeEditorItem*>(item)) row->RefreshKeyFrames();
    RefreshBookMarks();
}

void UITimeLine::ResetKeyFrames() {
    for (GroupItem* item : ItemList())
        if (auto* row = dynamic_cast<UITimeEditorItem*>(item)) row->ResetKeyFrames();
    ResetBookMarks();
}

// Skips rows that are hidden, and leaves key frames outside the visible rows and the bookmarks
// alone.
void UITimeLine::RefreshSub() {
    for (GroupItem* item : ItemList())
        if (auto* row = dynamic_cast<UITimeEditorItem*>(item); row && row->Owner()->ActiveInHierarchy())
            row->RefreshHorizontal();
    RefreshMappedArea();
}

// Shows where the node lies within the root. With a content 1000 wide and a root of 20 s starting
// at 0, a node at 4 lasting 5 gets x = 200 and a width of 250.
void UITimeLine::RefreshMappedArea() {
    const auto root = OpenProject::Current().Root;
    if (!MappedArea->Owner()->ActiveSelf() || !node_ || !root || root->GetTimeLineDuration() <= 0.0f) return;
    const float c = Scroll->ContentWidth(), R = root->GetTimeLineDuration();
    RectTransform* r = RectOf(MappedArea->Owner());
    r->SetSizeDelta(glm::vec2(c * node_->GetTimeLineDuration() / R, 0.0f));
    r->SetAnchoredPosition(glm::vec2((node_->GetTimeLinePos() - root->GetTimeLinePos()) / R * c, 0.0f));
}

void UITimeLine::RefreshScrollBar() {
    const bool shown = Scroll->Scrollable();
    ScrollBar->Owner()->SetActive(shown);
    if (!shown) return;
    // Keeps OnTimeScrollBarChanged from writing the value back to the scroll view if setting the
    // bar triggers its listener.
    syncingBar_ = true;
    // The thumb covers the visible share: a view of 400 over a content of 1000 gives 0.4.
    ScrollBar->SetSize(Scroll->ViewWidth() / Scroll->ContentWidth());
    ScrollBar->SetValueWithoutNotify(Scroll->Normalized());
    syncingBar_ = false;
}

void UITimeLine::OnTimeScrollBarChanged(float value) {
    if (syncingBar_ || !ScrollBar->Owner()->ActiveInHierarchy()) return;
    Scroll->SetNormalized(value);
    // The owning bar is told explicitly, so that everything else tied to the scroll position
    // follows.
    _OnValueChanged();
}

void UITimeLine::UpdateInfo(float) {
    Time->Refresh();
    EditorEvents::Get().TimeLineMoved.Invoke();
}

// During playback the frame on display decides, not the node's stored time. Its index becomes
// seconds, for example 50 at 25 FPS is 2 s, then world time through the node that is played, then
// local time of the given node. If nothing plays, or the frame has no node, LocalTime is used.
float UITimeLine::PlayHeadTime(const Logic::Node& node) {
    const auto& fetch = OpenProject::Current().FetchMgr;
    const std::shared_ptr<Logic::Frame> shown = fetch && fetch->IsPlaying() ? fetch->FrameNow() : nullptr;
    const std::shared_ptr<Logic::Node> played = shown ? shown->GetNode() : nullptr;
    if (!played) return node.LocalTime;
    const float world = played->ToWorldTime(static_cast<float>(shown->Index) / ProjectConfig::Instance().FPS(), true);
    return node.ToLocalTime(world);
}

void UITimeLine::_OnValueChanged() {
    if (Bar) Bar->SyncScroll();
}

UITimeLine::NodePtr UITimeLine::markedNode() const {
    // The layer this bar shows: a new selection activates the bar before the context follows.
    if (node_) return node_;
    const auto ctx = OpenProject::Current().Context;
    return ctx ? ctx->Node : nullptr;
}

// Goes from world time to the node's local time, to a fraction of its duration, to the shown
// range, to content units. Without a node or a duration the result is 0.
float UITimeLine::bookmarkX(const Data::BookMark& bk) const {
    const NodePtr n = markedNode();
    if (!n || n->GetTimeLineDuration() <= 0.0f) return 0.0f;
    const float p = n->ToLocalTime(bk.WTime()) / n->GetTimeLineDuration();
    return TimeAxis::ToBar(TimeAxis::Shown(*n), p) * Scroll->ContentWidth();
}

// Marks come from pool_, which only grows, and bookmarks_ lists those in use. All are hidden
// first, so that surplus ones from a longer list don't stay visible.
void UITimeLine::ResetBookMarks() {
    for (UIBookMark* b : bookmarks_) b->Owner()->SetActive(false);
    bookmarks_.clear();
    const NodePtr shown = markedNode();
    if (!shown) return;
    std::vector<std::shared_ptr<Data::BookMark>> all;
    shown->GetAllBookMarks(all);
    size_t used = 0;
    // Counting used apart from the loop keeps null bookmarks from leaving gaps in the pool.
    for (const auto& bk : all) {
        if (!bk) continue;
        UIBookMark* m = nullptr;
        if (used < pool_.size()) {
            m = pool_[used];
        } else {
            Engine::SceneObject* o = CreateUiObject("BookMark", BookMarkContainer);
            RectTransform* r = RectOf(o);
            r->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(0.0f, 1.0f));
            r->SetPivot(glm::vec2(0.5f, 1.0f));
            r->SetSizeDelta(glm::vec2(10.0f, 14.0f));
            m = o->AddComponent<UIBookMark>();
            m->Image = o->AddComponent<Image>();
            m->Image->raycastTarget = false;
            pool_.push_back(m);
        }
        ++used;
        m->Owner()->SetActive(true);
        m->Activate(bk);
        RectOf(m->Owner())->SetAnchoredPosition(glm::vec2(bookmarkX(*bk), -1.0f));
        bookmarks_.push_back(m);
    }
    // Restores the highlight for the current play head, since the marks were just recoloured.
    CheckBookMarkHover(shown->GetLocalTimeP());
}

// Moves the existing marks after a zoom or time change; added or removed bookmarks need
// ResetBookMarks.
void UITimeLine::RefreshBookMarks() {
    for (UIBookMark* m : bookmarks_)
        if (m->BookMark) RectOf(m->Owner())->SetAnchoredPosition(glm::vec2(bookmarkX(*m->BookMark), -1.0f));
}

// Returns the bookmark's position as a fraction of the full duration, or -1 if none is in reach.
// It also repaints marks and indicator and sends BookmarkHovered on each call that has a node, so
// it is more than a query.
float UITimeLine::CheckBookMarkHover(float p, std::shared_ptr<Data::BookMark>* hovered) {
    if (hovered) hovered->reset();
    const NodePtr n = markedNode();
    if (!n) return -1.0f;
    for (UIBookMark* m : bookmarks_) m->Image->color = glm::vec4(1.0f);
    const TimeAxis::Range r = TimeAxis::Shown(*n);
    const float D = r.duration;
    // The tolerance follows the visible span, so a heavily trimmed node doesn't get a reach meant
    // for its full length.
    const float S = r.trimmed ? r.Shown() : D;
    const float t = p * D;
    const float tol = TimeAxis::BookmarkTolerance(S, UIStyle::Instance().TimeLineZoom, ProjectConfig::Instance().FPS());
    for (UIBookMark* m : bookmarks_) {
        if (!m->BookMark || D <= 0.0f) continue;
        const float d = n->ToLocalTime(m->BookMark->WTime());
        // The first match in list order wins, even if a later mark is closer. With D = 10, t =
        // 3.05 and a tolerance of 0.1, a mark at 3 returns 0.3.
        if (std::fabs(t - d) <= tol) {
            m->Image->color = UIStyle::Instance().PaletteColor(7);
            Indicator->color = UIStyle::Instance().PaletteColor(7);
            EditorEvents::Get().BookmarkHovered.Invoke(true);
            if (hovered) *hovered = m->BookMark;
            return d / D;
        }
    }
    EditorEvents::Get().BookmarkHovered.Invoke(false);
    Indicator->color = glm::vec4(1.0f);
    return -1.0f;
}

namespace {
// Motion tracking owns the play head while it runs.
bool tracking() {
    auto& s = Logic::TrackingServices::Get();
    // The callback may be unset, in which case nothing is being tracked.
    return s.IsTracking && s.IsTracking();
}
} // namespace

void UITimeLine::OnPointerClick(PointerEventData& e) {
    // The drag checks keep the release at the end of a scrub from counting as a click.
    if (e.button != PointerButton::Left || Dragging || e.dragging || tracking()) return;
    if (Bar) Bar->OnClickTimeLine(e.position);
    if (auto fetch = OpenProject::Current().FetchMgr) fetch->StopPlaying(false);
}

void UITimeLine::OnBeginDrag(PointerEventData& e) {
    // Recorded before the early return, because OnDrag needs it to pan and OnEndDrag clears it.
    rightDrag_ = e.button == PointerButton::Right;
    if (e.button != PointerButton::Left || !node_ || tracking()) return;
    auto fetch = OpenProject::Current().FetchMgr;
    if (fetch) {
        // Playback stops before the seek starts, so the two don't both drive the play head.
        fetch->StopPlaying(false);
        fetch->BeginSeek(node_);
    }
    Dragging = true;
    if (Bar) Bar->EnableCheckMove(Scroll->viewport->WorldRect());
    if (Logic::AudioSampler* sampler = AppServices::Get().AudioSampler()) sampler->Play(*node_, true);
}

void UITimeLine::OnDrag(PointerEventData& e) {
    // The right button pans the time axis on desktop.
    if (rightDrag_) {
        if (Bar) Bar->Move(e.delta);
        return;
    }
    // If tracking starts in the middle of a scrub, moves are ignored, but Dragging stays set so
    // that OnEndDrag still cleans up.
    if (!Dragging || !Bar || tracking()) return;
    Bar->SetIndicatorPos(e.position, false, true, true);
}

void UITimeLine::OnEndDrag(PointerEventData& e) {
    // A right-button pan opened no seek, so there is nothing to close but its flag.
    if (rightDrag_ || e.button != PointerButton::Left || !Dragging) {
        rightDrag_ = false;
        return;
    }
    Dragging = false;
    // Undoes what OnBeginDrag started: the seek, the bar's move check and the sampler. Tracking
    // isn't tested here, so the seek is closed even if tracking began meanwhile.
    if (auto fetch = OpenProject::Current().FetchMgr) fetch->EndSeek();
    if (Bar) Bar->EnableCheckMove(std::nullopt);
    if (Logic::AudioSampler* sampler = AppServices::Get().AudioSampler()) sampler->Stop();
}

void UITimeLine::OnScroll(PointerEventData& e) {
    if (Bar) Bar->OnScroll(e);
}

} // namespace Quorvel::UI
