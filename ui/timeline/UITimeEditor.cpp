/*
 * Builds and drives a panel that shows a node's children, or the node alone, as rows on a
 * horizontally zoomed axis. Create() makes the hidden object tree, and Activate() fills the rows,
 * sets up the header, picks a row to select and then sizes the panel. Zoom and scroll come from
 * the time bar through SyncScrollWithTimebar(), and markers are placed as fractions of the axis
 * content width. The alignment and duration menus act on the group that MenuGroup() picks, then
 * raise the edited event and refresh the time bar.
 */
#include "ui/timeline/UITimeEditor.h"

#include "ui/hooks/EditorEvents.h"

#include "core/Config.h"
#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "engine/ui/Button.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiControls.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "ops/DataUpdater.h"
#include "ops/OPManager.h"
#include "ops/OPMoveTimeLine.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/kit/UIStyle.h"
#include "ui/timeline/TimeScroll.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeEditorHeader.h"
#include "ui/timeline/UITimeEditorHierarchyPreview.h"
#include "ui/timeline/UITimeEditorItem.h"
#include "ui/timeline/UITimeLine.h"
#include "engine/scene/Handle.h"
#include "ui/kit/PanelFrame.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using namespace Engine::UI;
using Logic::NodeGroup;

namespace {
// The editor's clip editor (it is built with the editor's regions, one at a time).
Engine::Handle<UITimeEditor> s_editor;

// Anchored to the parent's left edge over its full height, so the anchored x is the distance from
// the start of the axis, which place() relies on. It ignores raycasts so that the line does not
// catch pointer events.
Image* marker(Engine::SceneObject* parent, const std::string& name, glm::vec4 color, float width) {
    Engine::SceneObject* o = CreateUiObject(name, parent);
    RectTransform* r = RectOf(o);
    r->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f, 1.0f));
    r->SetSizeDelta(glm::vec2(width, 0.0f));
    auto* img = o->AddComponent<Image>();
    img->color = color;
    img->raycastTarget = false;
    return img;
}

float rowHeight() { return PanelFrame::Metrics().TimeItemHeight; }
} // namespace

UITimeEditor* UITimeEditor::Instance() { return s_editor.Get(); }

UITimeEditor* UITimeEditor::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* o = CreateUiObject("TimeEditor", parent);
    RectOf(o)->StretchToParent();
    auto* ed = o->AddComponent<UITimeEditor>();
    s_editor = Engine::Handle<UITimeEditor>(ed);
    ed->Bkg = o->AddComponent<Image>();
    ed->Bkg->color = UIStyle::Instance().DarkColor();
    ed->Header = UITimeEditorHeader::Create(o, ed);
    Engine::UI::ScrollRect* scroll = UiControls::CreateScrollView(o, "Rows", true);
    RectOf(scroll->Owner())->StretchToParent(glm::vec2(0.0f), glm::vec2(0.0f, -HeaderHeight));
    scroll->Owner()->GetComponent<Image>()->color = glm::vec4(0.0f);
    auto* layout = scroll->content->Owner()->GetComponent<Engine::UI::VerticalLayoutGroup>();
    layout->spacing = 4.0f;
    layout->padding.top = 4;
    ed->ScrollRect = scroll;
    ed->Group = layout;
    ed->ItemPrefab = UITimeEditorItem::Prefab;
    Engine::SceneObject* axisHolder = CreateUiObject("AxisArea", o);
    RectOf(axisHolder)->StretchToParent(glm::vec2(0.0f), glm::vec2(0.0f, -HeaderHeight));
    ed->Axis = TimeScroll::Create(axisHolder, "Axis");
    ed->Indicator = marker(ed->Axis->content->Owner(), "Indicator", glm::vec4(1.0f), 2.0f);
    ed->SnapIndicator = marker(ed->Axis->content->Owner(), "SnapIndicator", UIStyle::Instance().PaletteColor(7), 2.0f);
    ed->SnapIndicator->Owner()->SetActive(false);
    ed->PlayIndicator = marker(ed->Axis->content->Owner(), "PlayIndicator", UIStyle::Instance().PaletteColor(0), 2.0f);
    ed->PlayIndicator->Owner()->SetActive(false);
    ed->EnableReorder([ed](int a, int b) { ed->OnReordered(a, b); }, 0);
    o->SetActive(false);
    return ed;
}

void UITimeEditor::Activate(const NodePtr& node, const std::shared_ptr<Context>& context, bool resetSelectTimeNode) {
    Node = node;
    Owner()->SetActive(true);
    Bkg->color = UIStyle::Instance().DarkColor();
    auto app = OpenProject::Current().Context;
    // This runs before `selected` is read below: when `context` is the application's own context,
    // a reset here also means that no child row is selected again.
    if (resetSelectTimeNode && app) app->SelectedTimeEditorNode.reset();
    doHierarchyPreview_ = false;
    if (!node) return;
    UITimeEditor* self = this;
    RectTransform* axis = Axis->content;
    const auto selected = context ? context->SelectedTimeEditorNode : nullptr;
    UITimeEditorItem* toSelect = nullptr;
    if (node->IsGroup()) {
        const auto children = node->ReversedChildList();
        if (!children.empty()) {
            Reset(static_cast<int>(children.size()), [&](int i, GroupItem* item) {
                auto* row = static_cast<UITimeEditorItem*>(item);
                row->Activate(self, children[static_cast<size_t>(i)], node, axis, true, false);
                if (selected && selected == children[static_cast<size_t>(i)]) toSelect = row;
            });
        } else {
            // An empty group stands in as its own single row, which is selected at once.
            Reset(1, [&](int, GroupItem* item) {
                auto* row = static_cast<UITimeEditorItem*>(item);
                row->Activate(self, node, node, axis, true, false);
                toSelect = row;
            });
        }
    } else {
        Reset(1, [&](int, GroupItem* item) {
            auto* row = static_cast<UITimeEditorItem*>(item);
            row->Activate(self, node, node, axis, true, false);
            if (app && app->UIState() == EUIState::Prop) toSelect = row;
        });
    }
    // The overview of where the edited group or layer sits in its own parent (not for the root).
    if (node->Parent && node != OpenProject::Current().Root) {
        doHierarchyPreview_ = true;
        if (UITimeEditorHierarchyPreview* p = HierarchyPreview()) p->Activate(node);
    }
    SnapIndicator->Owner()->SetActive(false);
    Header->Activate(this, node, !node->IsGroup());
    if (toSelect) OnClick(toSelect);
    if (app) app->TimeEditorOpened = true;
    // Layout() comes after Node is set, because in portrait the height follows the child count of
    // Node.
    Layout();
    auto tutorial = [] { EditorEvents::Get().TutorialAsked.Invoke(3); };
    if (auto* d = Dispatcher::Main()) d->Enqueue(tutorial, 10);
    else tutorial();
}

void UITimeEditor::Deactivate() {
    Owner()->SetActive(false);
    for (GroupItem* item : ItemList())
        if (auto* row = dynamic_cast<UITimeEditorItem*>(item)) row->Deactivate();
    if (auto app = OpenProject::Current().Context) app->TimeEditorOpened = false;
}

// Landscape: down to the bottom band of the pane (above the time bar's upper area while the bar
// is expanded); portrait: one to four rows under the header.
float UITimeEditor::GetHeight() const {
    if (Config::Instance().Orientation() == EOrientation::Landscape) {
        const RectTransform* pane = PanelFrame::Get().Portrait.Get();
        const float paneHeight = pane ? pane->Height() : 0.0f;
        const float bottom = PanelFrame::HasLayout() ? PanelFrame::Metrics().BottomHeight() : 0.0f;
        // With a pane of 800, a y of -400 and a bottom band of 150 the height is 250, or 190 when
        // the expanded bar takes its default 60.
        float h = paneHeight + RectOf(Owner())->AnchoredPosition().y - bottom;
        if (UITimeBar* bar = UITimeBar::Instance(); bar && bar->Expanded()) h -= bar->UpperHeight;
        return std::max(h, 0.0f);
    }
    // A node without children still gets one row, and more than MAX_COUNT children do not make the
    // panel taller. With a row height of 40, a spacing of 4 and 3 children the result is 120 + 8 +
    // 50 = 178.
    const int n = std::clamp(Node ? static_cast<int>(Node->Children().size()) : 1, 1, MAX_COUNT);
    const float spacing = VerticalLayoutGroup() ? VerticalLayoutGroup()->spacing : 0.0f;
    return static_cast<float>(n) * rowHeight() + static_cast<float>(n - 1) * spacing + HeaderHeight;
}

float UITimeEditor::MinHeight() { return HeaderHeight + rowHeight(); }

// In portrait the panels below move with the panel's height: the layout follows a frame later.
void UITimeEditor::Layout() {
    RectTransform* r = RectOf(Owner());
    const float h = GetHeight();
    // Differences under 0.01 count as no change, so repeated calls neither resize the panel nor
    // raise PanelResized again.
    if (std::abs(r->Height() - h) < 0.01f) return;
    r->SetHeight(h);
    if (Config::Instance().Orientation() != EOrientation::Landscape) EditorEvents::Get().PanelResized.Invoke();
}

void UITimeEditor::SyncScrollWithTimebar() {
    UITimeBar* bar = UITimeBar::Instance();
    if (!bar) return;
    // The width is set before the scroll fraction, so that the fraction applies to the zoomed
    // content. A view of 600 at zoom 3 gives a content of 1800.
    Axis->SetContentWidth(Axis->ViewWidth() * UIStyle::Instance().TimeLineZoom);
    Axis->SetNormalized(bar->TimeLine->Scroll->Normalized());
    RefreshHorizontal();
    // The marker comes last because place() multiplies by the new content width.
    if (Owner()->ActiveInHierarchy() && Node) UpdateIndicatorPos(Node->GetLocalTimeP());
}

void UITimeEditor::RefreshHorizontal() {
    for (GroupItem* item : ItemList())
        if (auto* row = dynamic_cast<UITimeEditorItem*>(item)) row->RefreshHorizontal();
    Header->Refresh();
}

// Turns a fraction of the axis into an offset from its left edge and keeps y: on a content 1800
// wide, p = 0.25 gives x = 450. The offset is fixed once set, so a marker has to be placed again
// after the width changes.
void UITimeEditor::place(Image* m, float p) const {
    RectTransform* r = RectOf(m->Owner());
    r->SetAnchoredPosition(glm::vec2(Axis->ContentWidth() * p, r->AnchoredPosition().y));
}

void UITimeEditor::UpdateIndicatorPos(float p) { place(Indicator, p); }

void UITimeEditor::ShowPlayIndicator(bool active, float p) {
    PlayIndicator->Owner()->SetActive(active);
    if (active) place(PlayIndicator, p);
}

void UITimeEditor::ShowSnapIndicator(float p, bool flag) {
    SnapIndicator->Owner()->SetActive(flag);
    place(SnapIndicator, p);
}

void UITimeEditor::ShowSnapIndicatorByPos(float pos, bool flag) {
    SnapIndicator->Owner()->SetActive(flag);
    if (flag) place(SnapIndicator, Axis->FractionAt(pos));
}

void UITimeEditor::ResetKeyFrames() {
    for (GroupItem* item : ItemList())
        if (auto* row = dynamic_cast<UITimeEditorItem*>(item)) row->ResetKeyFrames();
}

void UITimeEditor::RefreshKeyFrames() {
    for (GroupItem* item : ItemList())
        if (auto* row = dynamic_cast<UITimeEditorItem*>(item)) row->RefreshKeyFrames();
}

UITimeEditorItem* UITimeEditor::FindItem(const Logic::Node* node) const {
    for (GroupItem* item : OriItemList())
        if (auto* row = dynamic_cast<UITimeEditorItem*>(item); row && row->Node.get() == node) return row;
    return nullptr;
}

// Scrolls only when the item's centre lies outside the viewport. The new position is the centre's
// share of the content height: with the content from 0 to 400 and a centre at 300 it is 0.75.
// Content without height is left alone, which avoids dividing by zero.
void UITimeEditor::ReCenter(GroupItem* item) {
    if (!item || !ScrollRect) return;
    item->RefreshCorners();
    const auto v = ScrollRect->viewport->WorldCorners();
    const float y = item->Center().y;
    if (y > v[0].y && y < v[1].y) return;
    const auto c = ScrollRect->content->WorldCorners();
    if (c[1].y - c[0].y > 0.0f) ScrollRect->SetVerticalNormalizedPosition((y - c[0].y) / (c[1].y - c[0].y));
}

void UITimeEditor::ShowHieraychyPreview(bool flag) {
    if (!doHierarchyPreview_) return;
    UITimeEditorHierarchyPreview* p = HierarchyPreview();
    if (!p) return;
    if (!flag) {
        p->Deactivate();
        return;
    }
    auto* es = Engine::UI::EventSystem::Current();
    p->ShowAt(es->InputSource().MousePosition().y);
}

void UITimeEditor::RefreshHierarchyPreview() {
    if (!doHierarchyPreview_) return;
    // Reads the handle instead of calling HierarchyPreview(), so a refresh does not create the
    // overlay.
    if (UITimeEditorHierarchyPreview* p = preview_.Get(); p && p->Owner()->ActiveSelf()) p->RefreshHorizontal();
}

UITimeEditorHierarchyPreview* UITimeEditor::HierarchyPreview() {
    if (UITimeEditorHierarchyPreview* p = preview_.Get()) return p;
    UIOverlay* overlay = UIOverlay::Instance();
    if (!overlay) return nullptr;
    // A preview made here has no node yet, and its ShowAt() does nothing until Activate() gives it
    // one.
    preview_ = Engine::Handle<UITimeEditorHierarchyPreview>(UITimeEditorHierarchyPreview::Create(overlay->Owner()));
    return preview_.Get();
}

void UITimeEditor::OnDestroy() {
    // The preview hangs under the overlay's object, not under this panel, so it has to be
    // destroyed separately.
    if (UITimeEditorHierarchyPreview* p = preview_.Get()) Engine::SceneObject::Destroy(p->Owner());
    GroupContainer::OnDestroy();
}

// Expects the rows to stand in their new order already, so the moved row is looked up at newIndex.
void UITimeEditor::OnReordered(int oldIndex, int newIndex) {
    const auto items = ItemList();
    if (newIndex < 0 || newIndex >= static_cast<int>(items.size())) return;
    auto* row = dynamic_cast<UITimeEditorItem*>(items[static_cast<size_t>(newIndex)]);
    if (!row || !row->Node || !row->Node->Parent) return;
    row->ShowReorder(false);
    auto parent = row->Node->Parent->shared_from_this();
    const int n = static_cast<int>(parent->Children().size());
    // Rows list the children in reverse, so row r is child n - 1 - r: with 4 children, dragging
    // row 0 to row 2 moves child 3 to child 1.
    Ops::OPManager::Main().Enqueue(
        std::make_shared<Ops::OPMoveTimeLine>(row->Node, parent, n - 1 - oldIndex, n - 1 - newIndex));
}

// A selected clip leads to its parent; with no selection, or with the context's own node selected,
// the answer is that node itself. It can be null or a plain layer, so the callers check for a
// group.
UITimeEditor::NodePtr UITimeEditor::MenuGroup() const {
    const auto ctx = OpenProject::Current().Context;
    if (!ctx) return nullptr;
    if (ctx->SelectedTimeEditorNode && ctx->SelectedTimeEditorNode != ctx->Node && ctx->SelectedTimeEditorNode->Parent)
        return ctx->SelectedTimeEditorNode->Parent->shared_from_this();
    return ctx->Node;
}

void UITimeEditor::Align(EAlign how, float p) {
    const NodePtr g = MenuGroup();
    if (!g || !g->IsGroup()) return;
    const std::vector<NodePtr> L = g->Children();
    Ops::DataUpdater::Main().UpdateTimeImmediately(g, [g, L, how, p] {
        const float P = g->TimeLine ? g->TimeLine->Pos : 0.0f;
        const int n = static_cast<int>(L.size());
        if (how == EAlign::Left) {
            for (int i = 0; i < n; ++i) {
                const auto& c = L[static_cast<size_t>(i)];
                const float start = c->TimeLine ? c->TimeLine->Start : 0.0f;
                const float stretch = c->TimeLine ? c->TimeLine->Stretch : 1.0f;
                // The start offset, scaled by the stretch, is taken out so that clips line up at
                // P, and p staggers them by index. With P = 5, start 1, stretch 2 and p = 0.5,
                // child 2 gets 5 - 2 + 1 = 4.
                c->SetTimeLinePos(P - start * stretch + p * static_cast<float>(i));
            }
        } else if (how == EAlign::Sequential) {
            float t = P;
            // Goes from the last child to the first, which is top to bottom in the rows, and puts
            // each clip where the previous one ended. t itself ignores p, so the overlap grows
            // through k - n: with start 0, P = 0, p = 0.5 and lengths of 2, the positions are 0,
            // then 2 - 0.5 = 1.5, then 4 - 1 = 3.
            for (int k = n; k >= 1; --k) {
                const auto& c = L[static_cast<size_t>(k - 1)];
                const float len = c->GetTimeLineEnd() - c->GetTimeLineStart();
                c->SetTimeLinePos(t - c->GetTimeLineStart() + p * static_cast<float>(k - n));
                t += len;
            }
        } else {
            float E = -1.0f;
            // The latest end must be known before the first clip moves, since moving one changes
            // the ends being compared.
            for (const auto& c : L) E = std::max(E, c->GetTimeLinePos() + c->GetTimeLineEnd());
            for (int i = 0; i < n; ++i) {
                const auto& c = L[static_cast<size_t>(i)];
                // Child 0 ends at E and each later index ends p further on: with E = 6 and p =
                // 0.5, child 2 ends at 7.
                c->SetTimeLinePos(E - c->GetTimeLineEnd() + p * static_cast<float>(i));
            }
        }
    });
    const auto ctx = OpenProject::Current().Context;
    EditorEvents::RaiseEdited(ctx, false);
    if (auto* bar = UITimeBar::Instance(); bar && ctx && ctx->Node) {
        bar->TimeLine->UpdateIndicatorPos(ctx->Node->GetLocalTimeP(), true);
        bar->ResetTimeLine(ctx->Node);
    }
    if (ctx) ctx->SelectedTimeEditorNode.reset();
}

namespace {
// Opens a menu at the centre of a button. It gives null when the button, the helper layer or the
// menu is missing, and the entries are then dropped.
UIPopMenu* openMenu(const Engine::UI::Button* at, UIPopMenuList entries) {
    RectTransform* layer = PanelFrame::Get().Helper.Get();
    if (!layer || !at) return nullptr;
    UIPopMenu* menu = UIPopMenu::Open(layer->Owner());
    if (!menu) return nullptr;
    const auto c = RectOf(at->Owner())->WorldRect();
    const Image* icon = nullptr;
    for (Engine::SceneObject* ch : at->Owner()->Children())
        if (ch->Name() == "Icon") icon = ch->GetComponent<Image>();
    menu->Activate(glm::vec2(c.x + c.width * 0.5f, c.y + c.height * 0.5f), std::nullopt, icon, entries);
    return menu;
}

std::string loc(const std::string& key) { return Extension::LocString(key); }
} // namespace

void UITimeEditor::OnClickMore() {
    UITimeEditor* self = this;
    UIPopMenuList entries;
    entries.emplace_back(loc(Snap ? "_snap_off" : "_snap_on"), "snap_off", [self] { self->Snap = !self->Snap; });
    const std::pair<const char*, EAlign> aligns[] = {{"_align_left", EAlign::Left},
                                                     {"_align_sequential", EAlign::Sequential},
                                                     {"_align_right", EAlign::Right}};
    for (const auto& [key, how] : aligns) {
        // key + 1 skips the leading underscore, so "_align_left" also yields "align_left".
        UIPopMenuItemData entry(loc(key), key + 1, nullptr);
        const EAlign a = how;
        entry.SubMenu = std::make_shared<UIPopMenuList>();
        entry.SubMenu->emplace_back(
            loc("_overlap"), [self, a](float p) { self->Align(a, p); }, 0.0f);
        entries.push_back(std::move(entry));
    }
    openMenu(Header->MoreIcon, std::move(entries));
}

void UITimeEditor::OnClickDurationType() {
    auto g = std::dynamic_pointer_cast<NodeGroup>(MenuGroup());
    if (!g) return;
    // Looks the context up at the time of the call, since the lambda runs later, when a menu entry
    // is used.
    auto refresh = [] {
        const auto ctx = OpenProject::Current().Context;
        EditorEvents::RaiseEdited(ctx, false);
        if (auto* bar = UITimeBar::Instance(); bar && ctx && ctx->Node) {
            bar->TimeLine->UpdateIndicatorPos(ctx->Node->GetLocalTimeP(), true);
            bar->ResetTimeLine(ctx->Node);
        }
    };
    UIPopMenuList entries;
    entries.emplace_back(g->Name, "", nullptr);
    // Duration-type changes write the group directly (not undoable).
    entries.emplace_back(
        loc("_free_duration"), [g] { return g->DurationType == Logic::EDurationType::Freedom; },
        [g, refresh] {
            g->DurationType = Logic::EDurationType::Freedom;
            refresh();
        });
    UIPopMenuItemData fixed(loc("_fixed_duration"), g->DurationType == Logic::EDurationType::Fixed ? "check" : "",
                            nullptr);
    // The entry starts from the stored length for a fixed group, otherwise from the current one: a
    // free group lasting 7.5 offers 7.5.
    const float start = g->DurationType == Logic::EDurationType::Fixed ? g->FixedDuration : g->GetTimeLineDuration();
    fixed.SubMenu = std::make_shared<UIPopMenuList>();
    fixed.SubMenu->emplace_back(
        loc("_duration"),
        [g, refresh](float v) {
            // A value given here also switches the group to Fixed; both fields are written before
            // refresh() so that listeners see them together.
            g->FixedDuration = v;
            g->DurationType = Logic::EDurationType::Fixed;
            refresh();
        },
        start);
    entries.push_back(std::move(fixed));
    openMenu(Header->DurationIcon, std::move(entries));
}

} // namespace Quorvel::UI
