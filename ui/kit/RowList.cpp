/*
 * Collects lists that need a layout in one shared queue and drains it from LateUpdate, where the
 * first list to run settles the others too. A normal list measures its children, reports the total
 * and queues the nearest list above; a fixed list fills its window from a pool of reused rows.
 * UseFixedRows belongs before SetCount and SetScroll, whose clamping depends on the row height.
 */
#include "ui/kit/RowList.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/Widget.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quorvel::UI {

namespace {

// Handles, so that a list destroyed while queued reads as null and Settle drops it.
std::vector<Engine::Handle<RowList>>& pendingLists() {
    static std::vector<Engine::Handle<RowList>> lists;
    return lists;
}

// A root counts 1, its child 2 and null 0, so dead handles rank below live lists.
int depthOf(const Engine::SceneObject* o) {
    int d = 0;
    for (; o; o = o->Parent()) ++d;
    return d;
}

} // namespace

float RowHeightOf(const Engine::SceneObject* row) {
    if (!row || !row->ActiveSelf()) return 0.0f;
    if (auto* w = row->GetComponent<Widget>()) return w->GetLayoutHeight();
    auto* r = row->GetComponent<Engine::UI::RectTransform>();
    return r ? r->Height() : 0.0f;
}

RowList* RowList::Of(const Engine::SceneObject* row) {
    Engine::SceneObject* parent = row ? row->Parent() : nullptr;
    return parent ? parent->GetComponent<RowList>() : nullptr;
}

void RowList::RowChanged(const Engine::SceneObject* row) {
    if (RowList* list = Of(row)) list->QueueLayout();
}

Engine::UI::HorizontalOrVerticalLayoutGroup* RowList::group() const {
    return Owner()->GetComponent<Engine::UI::HorizontalOrVerticalLayoutGroup>();
}

float RowList::ContentHeight() const {
    // Computed from the count alone, because row objects exist only for the window: 1000 rows of
    // 30 give 30000.
    if (Fixed()) return static_cast<float>(count_) * rowHeight_;
    const Engine::UI::HorizontalOrVerticalLayoutGroup* g = group();
    float h = g ? static_cast<float>(g->padding.Vertical()) : 0.0f;
    int shown = 0;
    for (Engine::SceneObject* c : Owner()->Children()) {
        if (!c->ActiveSelf()) continue;
        auto* r = c->GetComponent<Engine::UI::RectTransform>();
        if (!r) continue;
        if (auto* e = c->GetComponent<Engine::UI::LayoutElement>(); e && e->ignoreLayout) continue;
        h += RowHeightOf(c);
        ++shown;
    }
    // Hidden rows add no gap: rows of 40 and 60 with spacing 10 and vertical padding 8 give 118.
    if (g && shown > 1) h += g->spacing * static_cast<float>(shown - 1);
    return h;
}

void RowList::QueueLayout() {
    if (pending_) return;
    pending_ = true;
    pendingLists().emplace_back(this);
}

void RowList::Settle() {
    auto& lists = pendingLists();
    // Deepest first, so a list sized by its rows sees their settled heights; a layout may queue
    // the list above, which is shallower and so still ahead in this pass.
    while (!lists.empty()) {
        auto deepest = std::max_element(lists.begin(), lists.end(), [](const auto& a, const auto& b) {
            return depthOf(a.Get() ? a->Owner() : nullptr) < depthOf(b.Get() ? b->Owner() : nullptr);
        });
        RowList* list = deepest->Get();
        // Erased before the layout runs, because layOut can append to this vector and invalidate
        // the iterator.
        lists.erase(deepest);
        if (list && list->pending_) list->layOut();
    }
}

void RowList::layOut() {
    // Cleared before OnLaidOut, so a change made there queues the list again within the same
    // Settle. A handler that always queued its own list would keep that loop from ending.
    pending_ = false;
    if (Fixed()) {
        layOutWindow();
        if (OnLaidOut) OnLaidOut(ContentHeight());
        return;
    }
    if (OnLaidOut) OnLaidOut(ContentHeight());
    Engine::UI::LayoutRebuilder::MarkLayoutForRebuild(Engine::UI::RectOf(Owner()));
    // The row holding this list may hold it a few objects down: the nearest list above goes next.
    for (const Engine::SceneObject* o = Owner(); o; o = o->Parent())
        if (RowList* up = Of(o)) {
            // Of looks at the parent of o, so the search starts above this list. The list found
            // passes the change further up from its own layOut.
            up->QueueLayout();
            break;
        }
}

void RowList::UseFixedRows(float rowHeight, MakeRow make, BindRow bind, ReleaseRow release) {
    // The minimum of 1 keeps Fixed() true and the divisions in layOutWindow away from zero.
    rowHeight_ = std::max(1.0f, rowHeight);
    make_ = std::move(make);
    bind_ = std::move(bind);
    release_ = std::move(release);
    QueueLayout();
}

float RowList::windowHeight() const {
    auto* r = Owner()->GetComponent<Engine::UI::RectTransform>();
    return r ? r->Height() : 0.0f;
}

void RowList::SetCount(int count) {
    count_ = std::max(0, count);
    SetScroll(scroll_);
}

void RowList::SetScroll(float offset) {
    const float max = std::max(0.0f, ContentHeight() - windowHeight());
    // With 20 rows of 30 in a window of 200 the limit is 400, so 450 becomes 400. NaN would pass
    // through the clamp, hence the finite test.
    scroll_ = std::isfinite(offset) ? std::clamp(offset, 0.0f, max) : 0.0f;
    QueueLayout();
}

void RowList::ScrollIntoView(int index) {
    if (!Fixed() || index < 0 || index >= count_) return;
    const float top = static_cast<float>(index) * rowHeight_;
    const float h = windowHeight();
    // With rows of 30, a window of 200 and scroll 0, row 7 ends at 240, so the offset becomes 40;
    // a row already whole moves nothing.
    if (top < scroll_) SetScroll(top);
    else if (top + rowHeight_ > scroll_ + h) SetScroll(top + rowHeight_ - h);
}

void RowList::layOutWindow() {
    // One row more than fits, for the partly shown rows at both edges.
    const int first = static_cast<int>(std::floor(scroll_ / rowHeight_));
    // A window of 200 over rows of 30 at scroll 45 gives first 1 and shown 8: rows 1 to 8, with
    // row 1 placed 15 above the top edge.
    const int shown = static_cast<int>(std::ceil(windowHeight() / rowHeight_)) + 1;
    size_t used = 0;
    for (int i = std::max(0, first); i < std::min(count_, first + shown); ++i) {
        if (used == made_.size()) {
            Engine::SceneObject* row = make_ ? make_(Owner()) : nullptr;
            if (!row) break;
            made_.push_back(row);
        }
        // Pool slots are not tied to an index, so bind must reset whatever an earlier index left
        // on the row.
        Engine::SceneObject* row = made_[used++];
        row->SetActive(true);
        Engine::UI::RectOf(row)->SetAnchoredPosition(glm::vec2(0.0f, -(static_cast<float>(i) * rowHeight_ - scroll_)));
        if (bind_) bind_(row, i);
    }
    for (size_t k = used; k < made_.size(); ++k) {
        made_[k]->SetActive(false);
        // Runs in each layout for every unused row, not just when it leaves the window, so release
        // must tolerate repeated calls.
        if (release_) release_(made_[k]);
    }
}

void RowList::LateUpdate() { Settle(); }

// The queue entry may remain; with the flag cleared, Settle skips it.
void RowList::OnDestroy() { pending_ = false; }

} // namespace Quorvel::UI
