/*
 * Builds the pooled clip row and converts both ways between node times and bar geometry. Activate
 * binds a row to a node, a parent and a container, and RefreshHorizontal derives bar, dark ends,
 * handles and frame from those three, running again after each edit. A drag goes OnBeginDrag,
 * OnDrag, OnEndDrag inside one DataUpdater time edit, while trims and cuts change the node
 * directly. Drags and trims keep the ancestors in trim mode from start to end, so their begin and
 * end calls must stay paired. Select passes the chosen node on to the header, property panel, node
 * strip and context.
 */
#include "ui/timeline/UITimeEditorItem.h"

#include "ui/props/UIPropContainer.h"
#include "ui/timeline/UIKeyMarks.h"

#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeKinds.h"
#include "media/props/DataAudio.h"
#include "model/nodes/draw/NodeView.h"
#include "model/nodes/media/NodeMedia.h"
#include "ops/DataUpdater.h"
#include "ops/OPSelectNode.h"
#include "ui/kit/PanelFrame.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/kit/UIStyle.h"
#include "ui/timeline/LayerName.h"
#include "ui/timeline/TimeScroll.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeEditor.h"
#include "ui/timeline/UITimeEditorHeader.h"
#include "ui/timeline/UITimeLine.h"
#include "ui/timeline/UITimeLineTrim.h"
#include "ui/timeline/UITimeScale.h"
#include "ui/timeline/layers/UINodeContainer.h"
#include "ui/timeline/layers/UIPropNode.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using namespace Engine::UI;
using Logic::Node;
using Logic::NodeGroup;

namespace {
// The handles have a centred pivot, so 7 units lie on either side of the edge they mark.
constexpr float HandleWidth = 14.0f;

// Raycasts are off so that decoration doesn't take pointer events meant for the bar; Content turns
// them back on after creation.
Image* part(Engine::SceneObject* parent, const std::string& name, glm::vec4 color) {
    Engine::SceneObject* o = CreateUiObject(name, parent);
    auto* img = o->AddComponent<Image>();
    img->color = color;
    img->raycastTarget = false;
    return img;
}

// Anchored to the left edge of its parent, stretched vertically.
void leftStretch(RectTransform* r, float pivotX, float width, float inset = 0.0f) {
    r->SetAnchors(glm::vec2(0.0f, 0.0f), glm::vec2(0.0f, 1.0f));
    r->SetPivot(glm::vec2(pivotX, 0.5f));
    // With stretched anchors the size is relative to the parent's height, so an inset of 4 makes
    // the rect 8 shorter, 4 at each end.
    r->SetSizeDelta(glm::vec2(width, -2.0f * inset));
    // This resets any earlier offset, so callers that need an x position must set it after this
    // call.
    r->SetAnchoredPosition(glm::vec2(0.0f));
}

UITimeLineTrim* handle(Engine::SceneObject* bar, const std::string& name, UITimeLineTrim::EType type) {
    Engine::SceneObject* o = CreateUiObject(name, bar);
    leftStretch(RectOf(o), 0.5f, HandleWidth);
    auto* t = o->AddComponent<UITimeLineTrim>();
    t->Type = type;
    t->Bkg = o->AddComponent<Image>();
    t->Bkg->color = glm::vec4(1.0f);
    Image* grip = part(o, "Arrow", glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
    RectOf(grip->Owner())->SetSizeDelta(glm::vec2(3.0f, 20.0f));
    // Handles start hidden; Select decides when they appear.
    o->SetActive(false);
    return t;
}

// typeid compares the exact dynamic type, so classes derived from NodeGroup do not match.
// Node::IsGroup() is a separate test, and Select relies on the difference.
bool isExactGroup(const Node& n) { return typeid(n) == typeid(NodeGroup); }
bool hasChildren(const Node& n) { return !n.Children().empty(); }
} // namespace

void UITimeEditorItem::RegisterTemplate() {
    Engine::Templates::Register(std::string("Prefab/UI/") + Prefab, [](Engine::SceneObject& root) {
        const float h = PanelFrame::Metrics().TimeItemHeight;
        RectOf(&root)->SetSizeDelta(glm::vec2(400.0f, h));
        root.AddComponent<LayoutElement>()->preferredHeight = h;
        root.AddComponent<RectMask2D>();
        auto* row = root.AddComponent<UITimeEditorItem>();
        row->Bkg = root.AddComponent<Image>();
        row->Bkg->color = glm::vec4(0.0f);
        row->Frame = part(&root, "Frame", UIStyle::Instance().HighlightColor2());
        row->Frame->Owner()->SetActive(false);
        row->Content = part(&root, "Content", glm::vec4(0.5f));
        row->Content->raycastTarget = true;
        Engine::SceneObject* bar = row->Content->Owner();
        // The width of 100 is a placeholder until RefreshHorizontal runs, but the vertical inset
        // of 4 lasts, because that method carries the existing y size over.
        leftStretch(RectOf(bar), 0.0f, 100.0f, 4.0f);
        row->DarkenLeft = part(bar, "DarkenLeft", glm::vec4(0.0f, 0.0f, 0.0f, 0.55f));
        leftStretch(RectOf(row->DarkenLeft->Owner()), 0.0f, 0.0f);
        row->DarkenRight = part(bar, "DarkenRight", glm::vec4(0.0f, 0.0f, 0.0f, 0.55f));
        RectTransform* dr = RectOf(row->DarkenRight->Owner());
        // Anchor and pivot both sit on the right edge, so widening this strip makes it grow
        // leftward into the bar.
        dr->SetAnchors(glm::vec2(1.0f, 0.0f), glm::vec2(1.0f, 1.0f));
        dr->SetPivot(glm::vec2(1.0f, 0.5f));
        dr->SetSizeDelta(glm::vec2(0.0f));
        Engine::SceneObject* wave = CreateUiObject("Waveform", bar);
        RectOf(wave)->StretchToParent(glm::vec2(0.0f, 4.0f), glm::vec2(0.0f, -4.0f));
        row->Waveform = wave->AddComponent<RawImage>();
        row->Waveform->color = glm::vec4(1.0f, 1.0f, 1.0f, 0.5f);
        row->Waveform->raycastTarget = false;
        wave->SetActive(false);
        row->Icon = part(bar, "Icon", glm::vec4(1.0f));
        RectTransform* ir = RectOf(row->Icon->Owner());
        ir->SetAnchors(glm::vec2(0.0f, 0.5f), glm::vec2(0.0f, 0.5f));
        ir->SetPivot(glm::vec2(0.0f, 0.5f));
        ir->SetSizeDelta(glm::vec2(18.0f));
        ir->SetAnchoredPosition(glm::vec2(8.0f, 0.0f));
        row->Icon->preserveAspect = true;
        Engine::SceneObject* name = CreateUiObject("Name", bar);
        RectOf(name)->StretchToParent(glm::vec2(32.0f, 0.0f), glm::vec2(-10.0f, 0.0f));
        row->Name = name->AddComponent<Label>();
        row->Name->fontSize = 16.0f;
        row->Name->wrap = false;
        row->KeyMarks = UIKeyMarks::Create(bar, row);
        row->TrimLeft = handle(bar, "TrimLeft", UITimeLineTrim::EType::Left);
        row->TrimRight = handle(bar, "TrimRight", UITimeLineTrim::EType::Right);
        // Each handle needs the row for its time and position conversions and its partner on the
        // other edge; all of these are plain pointers within one row's object tree.
        row->TrimLeft->Container = row->TrimRight->Container = row;
        row->TrimLeft->Opposite = row->TrimRight;
        row->TrimRight->Opposite = row->TrimLeft;
        row->InReorder = part(&root, "InReorder", glm::vec4(1.0f, 1.0f, 1.0f, 0.18f));
        RectOf(row->InReorder->Owner())->StretchToParent();
        row->InReorder->Owner()->SetActive(false);
    });
}

bool UITimeEditorItem::IsGroup() const { return Node && isExactGroup(*Node); }

// Select uses this for the handle colour, not to decide whether handles are shown.
bool UITimeEditorItem::IsTrimable() const {
    return Logic::IsKind(Node.get(), Logic::kNodeMediaVideo) || Logic::IsKind(Node.get(), Logic::kNodeMediaAudio);
}

// Rows are reused, so whatever the last node left behind has to be overwritten here. Read-only
// rows pass a null editor and editable false. With bottom set, a trimmed node fills the whole
// container instead of being placed inside it.
void UITimeEditorItem::Activate(UITimeEditor* editor, const NodePtr& node, const NodePtr& parent,
                                RectTransform* container, bool editable, bool bottom) {
    Node = node;
    container_ = container;
    parent_ = parent;
    editor_ = editor;
    bottom_ = bottom;
    dragged_ = false;
    Name->SetText(node ? LayerLabel(*node) : "");
    InReorder->Owner()->SetActive(false);
    // The key marks get the new node before RefreshHorizontal below, which ends by refreshing
    // them.
    ResetKeyFrames();
    if (node) {
        const Data::Color c = node->Color;
        Content->color = glm::vec4(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, 0.8f);
    }
    TrimLeft->Owner()->SetActive(false);
    TrimRight->Owner()->SetActive(false);
    // Without raycast targets a read-only row lets the pointer through to whatever lies behind it,
    // such as the scrub line's own hit area.
    Bkg->raycastTarget = editable;
    Content->raycastTarget = editable;
    Name->Owner()->SetActive(editable);
    RefreshHorizontal();
    Waveform->Owner()->SetActive(false);
    // Read-only rows and null nodes give an empty name, which hides the icon.
    const std::string icon = editable && node ? UIStyle::LoadNodeIcon(node.get()) : std::string();
    Icon->Owner()->SetActive(!icon.empty());
    if (!icon.empty()) Icon->SetIcon(icon);
    if (!editable) return;
    // Media with sound shows its waveform along the bar.
    if (auto* media = dynamic_cast<Logic::NodeMedia*>(node.get()); media && media->AssetAudio)
        if (auto audio = node->GetProp<Data::DataAudio>(true))
            if (auto tex = audio->WaveformTex()) {
                // Reached when the media has an audio asset, an audio property and a texture;
                // otherwise the waveform stays hidden, as set above.
                Waveform->texture = tex;
                Waveform->Owner()->SetActive(true);
            }
}

// Scales times to container units. With W = 1000 and D = 10, a node of duration 4 at time 3 under
// a parent at time 1 gets w = 400 and x = 200. If it is trimmed to 1..3, the bar shows just the
// kept part: w = 200 and x = 300.
void UITimeEditorItem::RefreshHorizontal() {
    if (!Node || !parent_ || !container_) return;
    const bool trimmed = Node->TimeLine && Node->TimeLine->Trimed;
    const float W = container_->Width();
    const float D = parent_->GetTimeLineDuration();
    // D is a divisor below; with no duration the row keeps its previous geometry.
    if (D <= 0.0f) return;
    const float d = trimmed ? Node->GetTimeLineEnd() - Node->GetTimeLineStart() : Node->GetTimeLineDuration();
    float w = W * d / D;
    // An empty group has no extent of its own to draw, so it takes the full width, as does a
    // trimmed node in a bottom row. The latter also has its x forced to 0 below.
    if ((IsGroup() && !hasChildren(*Node)) || (trimmed && bottom_)) w = W;
    float x = (Node->GetTimeLinePos() - parent_->GetTimeLinePos() + (trimmed ? Node->GetTimeLineStart() : 0.0f)) / D *
              W;
    if (trimmed && bottom_) x = 0.0f;
    // Rows beside the axis content (the clip editor's) follow its scroll offset.
    Engine::SceneObject* up = Owner()->Parent();
    // If the container is an ancestor of this row, scrolling already moves the row, and adding the
    // offset would count it twice.
    bool inside = false;
    for (; up; up = up->Parent())
        if (up == container_->Owner()) inside = true;
    const float offset = inside ? 0.0f : container_->AnchoredPosition().x;
    RectTransform* bar = RectOf(Content->Owner());
    // The minimum of 1 keeps a zero-length clip visible.
    bar->SetSizeDelta(glm::vec2(std::max(w, 1.0f), bar->SizeDelta().y));
    bar->SetAnchoredPosition(glm::vec2(x + offset, 0.0f));
    const float dur = Node->GetTimeLineDuration();
    // Start and end become fractions of the full duration. With duration 4, start 1, end 3 and a
    // bar 400 wide, s = 0.25 and e = 0.75: both dark strips are 100 wide and the handles sit at
    // 100 and 300. Without a duration nothing is darkened.
    float s = dur > 0.0f ? std::clamp(Node->GetTimeLineStart() / dur, 0.0f, 1.0f) : 0.0f;
    float e = dur > 0.0f ? std::clamp(Node->GetTimeLineEnd() / dur, 0.0f, 1.0f) : 1.0f;
    // Here the bar doesn't stand for an untrimmed media length, so there are no cut-off ends to
    // darken.
    if (Node->IsGroup() || trimmed) s = 0.0f, e = 1.0f;
    const float b = std::max(w, 1.0f);
    RectOf(DarkenLeft->Owner())->SetSizeDelta(glm::vec2(s * b, 0.0f));
    RectOf(DarkenRight->Owner())->SetSizeDelta(glm::vec2((1.0f - e) * b, 0.0f));
    RectOf(TrimLeft->Owner())->SetAnchoredPosition(glm::vec2(s * b, 0.0f));
    RectOf(TrimRight->Owner())->SetAnchoredPosition(glm::vec2(e * b, 0.0f));
    RectTransform* frame = RectOf(Frame->Owner());
    // The frame sticks out 3 units on each side of the bar. Its x must be set after leftStretch,
    // which resets the position to 0.
    leftStretch(frame, 0.0f, b + 6.0f, 1.0f);
    frame->SetAnchoredPosition(glm::vec2(x + offset - 3.0f, 0.0f));
    RefreshKeyFrames();
}

// Rebinds the marks to the current node; RefreshKeyFrames keeps the binding and is enough when
// just the geometry or the keys changed.
void UITimeEditorItem::ResetKeyFrames() {
    if (KeyMarks) KeyMarks->Reset(Node);
}

void UITimeEditorItem::RefreshKeyFrames() {
    if (KeyMarks) KeyMarks->Refresh();
}

// Frame and handles are updated on each call, but the rest of the editor is told just when the row
// goes from unselected to selected. Repeating Select(true) is therefore cheap and doesn't recentre
// the strip again.
void UITimeEditorItem::Select(bool flag) {
    const auto ctx = OpenProject::Current().Context;
    Frame->Owner()->SetActive(flag);
    const bool current = ctx && Node == ctx->Node;
    Frame->color = current ? UIStyle::Instance().Front(0) : UIStyle::Instance().HighlightColor2();
    bool handles = flag && !IsGroup();
    // Catches group kinds derived from NodeGroup, which the exact test in IsGroup() lets pass.
    if (handles && Node && Node->IsGroup() && !hasChildren(*Node)) handles = false;
    // A trimmed node's bar shows the kept range alone, so no cut-off ends remain for handles to
    // mark.
    const bool trimmed = Node && Node->TimeLine && Node->TimeLine->Trimed;
    TrimLeft->Owner()->SetActive(handles && !trimmed);
    TrimRight->Owner()->SetActive(handles && !trimmed);
    if (handles && !trimmed) {
        const glm::vec4 c = IsTrimable() ? glm::vec4(1.0f) : UIStyle::Instance().PaletteColor(7);
        TrimLeft->Bkg->color = TrimRight->Bkg->color = c;
    }
    UIPropNode* box = nullptr;
    if (auto* strip = UINodeContainer::Instance(); strip && Node) box = strip->FindByNode(Node.get());
    if (flag && !Selected) {
        if (editor_ && editor_->Header) editor_->Header->Activate(editor_, Node, true);
        // Listeners run before the context gets the new node, so they should use the node they are
        // handed, not SelectedTimeEditorNode.
        EditorEvents::Get().ClipChosen.Invoke(Node);
        if (ctx) ctx->SelectedTimeEditorNode = Node;
        if (UIPropContainer* panel = UIPropContainer::Instance()) panel->Activate(Node, nullptr, true);
        if (box) {
            // Selected marks the box of the open parent, Selected2 a clip inside it.
            box->SetState(Node == parent_ ? UINode::EState::Selected : UINode::EState::Selected2);
            UINodeContainer::Instance()->ReCenter(box);
        }
    }
    // The parent's box stays highlighted when its row is deselected, since its layer is still the
    // open one.
    if (!flag && box) box->SetState(Node == parent_ ? UINode::EState::Selected : UINode::EState::Normal);
    // Stored last because the check for a new selection above compares against the old value.
    Selected = flag;
}

// Resets the node's box in the strip alone; Selected, the frame and the handles are left as they
// are.
void UITimeEditorItem::Deactivate() {
    auto* strip = UINodeContainer::Instance();
    if (!strip || !Node) return;
    if (UIPropNode* box = strip->FindByNode(Node.get()))
        box->SetState(Node == parent_ ? UINode::EState::Selected : UINode::EState::Normal);
}

// Drops the shared pointers so that a row waiting in the pool doesn't keep nodes alive. container_
// may stay, because RefreshHorizontal returns first on the null Node.
void UITimeEditorItem::OnRelease() {
    Node.reset();
    parent_.reset();
    neighbors_.clear();
    editor_ = nullptr;
}

// Collects the snap candidates once per drag, so OnDrag doesn't rebuild the list on each move.
// Node and parent_ must be set.
void UITimeEditorItem::GetNeighbors() {
    neighbors_.clear();
    // A row that shows the parent itself snaps against that node's real siblings, one level up.
    Logic::Node* q = parent_.get() == Node.get() ? Node->Parent : parent_.get();
    if (!q) return;
    const int self = Node->Index();
    for (const auto& n : q->Children())
        if (n && n != Node) neighbors_.push_back(n);
    // Nearest layers come first, and ties keep child order: for index 3, siblings 1, 2, 4, 5
    // become 2, 4, 1, 5.
    std::stable_sort(neighbors_.begin(), neighbors_.end(), [self](const NodePtr& a, const NodePtr& b) {
        return std::abs(a->Index() - self) < std::abs(b->Index() - self);
    });
    if (editor_) editor_->ShowSnapIndicator(0.0f, false);
}

// tar is the node position being tried, and len is the offset from it to the edge that should
// snap. On a hit tar is adjusted in place and the guide line is shown; otherwise the result is
// false.
bool UITimeEditorItem::Snap(float& tar, float len, float minDist) {
    Logic::Node* q = parent_.get() == Node.get() ? Node->Parent : parent_.get();
    // On PC the reach is 60 percent, so a minDist of 0.5 becomes 0.3.
    const float m = minDist * (Env::IsPC() ? 0.6f : 1.0f);
    std::optional<float> head;
    // The play head counts as a target once it is more than five frames in, which is 0.2 s at 25
    // FPS; before that head stays empty.
    if (parent_->LocalTime > 5.0f / ProjectConfig::Instance().FPS())
        head = std::max(0.0f, parent_->ToWorldTime(parent_->LocalTime, true));
    std::vector<TimeAxis::SnapEdges> edges;
    for (const auto& n : neighbors_) {
        if (isExactGroup(*n) && !hasChildren(*n)) continue;
        // The edges are those of the kept range: a node at 3 trimmed to 1..3 offers 4 and 6.
        edges.push_back({n->GetTimeLinePos() + n->GetTimeLineStart(), n->GetTimeLinePos() + n->GetTimeLineEnd()});
    }
    float line = 0.0f;
    if (!TimeAxis::Snap(tar, len, m, head, edges, &line)) return false;
    // The indicator takes a fraction of q's duration: a line at 12 with q at 2 and lasting 20
    // gives 0.5.
    if (editor_ && q && q->GetTimeLineDuration() > 0.0f)
        editor_->ShowSnapIndicator((line - q->GetTimeLinePos()) / q->GetTimeLineDuration(), true);
    return true;
}

// Walks from the direct parent to the root and leaves Node itself out, which OnBeginTrim and
// OnEndTrim handle on their own. Each begin needs a matching end.
void UITimeEditorItem::forAncestors(bool begin) const {
    for (Logic::Node* a = Node ? Node->Parent : nullptr; a; a = a->Parent) begin ? a->BeginTrim() : a->EndTrim();
}

// Taps are handled on release: unless a drag took place, the base click handler runs with a fresh
// event. Read-only rows have no editor and ignore taps.
void UITimeEditorItem::OnPointerUp(PointerEventData& e) {
    if (!dragged_ && editor_) {
        PointerEventData tap;
        GroupItem::OnPointerClick(tap);
    }
    GroupItem::OnPointerUp(e);
}

// The release has already handled the tap, so the base handler must not run again here; this just
// ends the suppression left by a drag.
void UITimeEditorItem::OnPointerClick(PointerEventData&) { dragged_ = false; }

void UITimeEditorItem::OnDoubleClicked() {
    if (Node) Ops::OPSelectNode(Node).Update();
}

// The row of the node that is itself open can't be reordered, nor can a read-only row or one being
// dragged.
void UITimeEditorItem::OnLongPress() {
    const auto ctx = OpenProject::Current().Context;
    if (dragged_ || !editor_ || (ctx && Node == ctx->Node)) return;
    GroupItem::OnLongPress();
    editor_->BeginReorder(this);
}

void UITimeEditorItem::ShowReorder(bool flag) { InReorder->Owner()->SetActive(flag); }

void UITimeEditorItem::OnBeginDrag(PointerEventData& e) {
    GroupItem::OnPointerUp(e); // a drag is no long press
    if (InLongPress() || !editor_ || !Node) return;
    editor_->ShowHieraychyPreview(true);
    if (IsGroup() && !hasChildren(*Node)) return;
    // Otherwise a tap before the drag and one after it could count as a double tap.
    ResetDoubleClick();
    // dragged_ outlives the drag so that the release isn't taken for a tap, while dragging_ covers
    // just the time between begin and end.
    dragged_ = true;
    dragging_ = true;
    editor_->SetBusy(true);
    Ops::DataUpdater::Main().BeginTime(Node, false);
    GetNeighbors();
    // OnDrag works from these start values instead of adding up deltas, so snapping in one step
    // doesn't shift the next.
    startDragPos_ = e.position;
    // Groups are moved by their untrimmed position; OnDrag allows for the gap to the visible one.
    if (auto g = std::dynamic_pointer_cast<NodeGroup>(Node)) startTimePos_ = g->GetTimeLinePosNoTrim(true);
    else startTimePos_ = Node->GetTimeLinePos();
    Bkg->color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    if (auto* bar = UITimeBar::Instance(); bar && editor_->ScrollRect)
        bar->EnableCheckMove(RectOf(editor_->Owner())->WorldRect());
    forAncestors(true);
}

void UITimeEditorItem::OnDrag(PointerEventData& e) {
    if (!dragging_ || InLongPress()) return;
    editor_->RefreshHierarchyPreview();
    const float D = parent_->GetTimeLineDuration();
    const float P0 = parent_->GetTimeLinePos();
    const auto c = container_->WorldCorners();
    // Width in world units, to match the pointer position; the container's local width would be
    // off whenever the canvas is scaled.
    const float W = c[2].x - c[0].x;
    if (W <= 0.0f || D <= 0.0f) return;
    // With D = 10 and W = 500, moving 50 to the right adds 1 s.
    float tar = startTimePos_ + D / W * (e.position.x - startDragPos_.x);
    const float zoom = UIStyle::Instance().TimeLineZoom;
    // The snap distance is 3 percent of the duration and shrinks with zoom: D = 10 at zoom 2 gives
    // 0.15.
    const float minDist = D * 0.03f / zoom;
    if (editor_->Snap) {
        // Clears the guide of the previous move; Snap shows it again if an edge hits.
        editor_->ShowSnapIndicator(0.0f, false);
        float s = Node->GetTimeLineStart(), en = Node->GetTimeLineEnd();
        if (auto g = std::dynamic_pointer_cast<NodeGroup>(Node)) {
            // For a group tar is the untrimmed position, so both offsets include the gap to the
            // visible one. Untrimmed 2, visible 3 and end 4 give s = 1 and en = 5.
            s = g->GetTimeLinePos() - g->GetTimeLinePosNoTrim(true);
            en = s + g->GetTimeLineEnd();
        }
        // The start edge wins; the end is tried only if the start found nothing, as both would
        // move the same tar.
        if (!Snap(tar, s, minDist)) Snap(tar, en, minDist);
    }
    // At full zoom the position is rounded to a scale unit, as a fraction of the parent's span.
    // This comes after snapping and so has the last word.
    if (TimeAxis::AtMaxZoom(zoom, D))
        if (auto* bar = UITimeBar::Instance()) tar = D * bar->TimeScale->SnapToUnitByP((tar - P0) / D) + P0;
    // Makes it easy to land exactly on zero: D = 10 at zoom 1 pulls in anything closer than 0.06.
    if (std::fabs(tar) < 0.2f * minDist) tar = 0.0f;
    const NodePtr node = Node;
    Ops::DataUpdater::Main().UpdateTime([node, tar] { node->SetTimeLinePos(tar); });
    editor_->RefreshHorizontal();
    if (auto* bar = UITimeBar::Instance()) {
        bar->ResetTimeLine(parent_);
        // The duration is read again instead of reusing D, since moving the clip may have changed
        // the parent's length.
        if (parent_->GetTimeLineDuration() > 0.0f)
            bar->TimeLine->UpdateIndicatorPos(parent_->LocalTime / parent_->GetTimeLineDuration(), false);
        bar->TimeLine->RefreshKeyFrames();
    }
}

void UITimeEditorItem::OnEndDrag(PointerEventData&) {
    // Pairs with the flag set in OnBeginDrag, so a drag that was refused there doesn't close an
    // edit it never opened.
    if (!dragging_) return;
    dragging_ = false;
    editor_->SetBusy(false);
    editor_->ShowHieraychyPreview(false);
    editor_->ShowSnapIndicator(0.0f, false);
    Bkg->color = glm::vec4(0.0f);
    Ops::DataUpdater::Main().EndTime();
    if (auto* bar = UITimeBar::Instance()) bar->EnableCheckMove(std::nullopt);
    // The ancestors leave trim mode after the time edit has closed.
    forAncestors(false);
    if (UIPropContainer* panel = UIPropContainer::Instance()) panel->RefreshKeyFrames();
}

// ---- trimming ----

float UITimeEditorItem::BarLeft() const { return RectOf(Content->Owner())->WorldCorners()[0].x; }
float UITimeEditorItem::BarRight() const { return RectOf(Content->Owner())->WorldCorners()[2].x; }

// Undoes the canvas scale: with the left edge at 100 and a scale of 2, a screen x of 300 becomes
// 100.
float UITimeEditorItem::ToBarLocal(float x) const {
    const float scale = RectOf(Content->Owner())->LossyScale().x;
    return scale > 0.0f ? (x - BarLeft()) / scale : 0.0f;
}

// Maps the bar's full width to the full duration, which holds for untrimmed nodes, the ones that
// show handles. A bar from 100 to 500, duration 8 and position 2 turn x = 200 into time 4.
float UITimeEditorItem::GetTimeByPos(float pos) const {
    const float w = BarRight() - BarLeft();
    if (w <= 0.0f) return Node->GetTimeLinePos();
    return (pos - BarLeft()) / w * Node->GetTimeLineDuration() + Node->GetTimeLinePos();
}

// Inverse of GetTimeByPos; a node without duration maps each time to the left edge.
float UITimeEditorItem::GetPosByTime(float time) const {
    const float d = Node->GetTimeLineDuration();
    if (d <= 0.0f) return BarLeft();
    return BarLeft() + (time - Node->GetTimeLinePos()) / d * (BarRight() - BarLeft());
}

void UITimeEditorItem::OnBeginTrim() {
    if (editor_) editor_->SetBusy(true);
    Node->BeginTrim();
    forAncestors(true);
    if (editor_) editor_->ShowHieraychyPreview(true);
}

void UITimeEditorItem::OnEndTrim() {
    if (editor_) editor_->SetBusy(false);
    Node->EndTrim();
    forAncestors(false);
    if (editor_) {
        // Rows are laid out after the node and its ancestors have left trim mode, so they show the
        // final times.
        editor_->RefreshHorizontal();
        editor_->ShowHieraychyPreview(false);
    }
    if (UIPropContainer* panel = UIPropContainer::Instance()) panel->RefreshKeyFrames();
}

// The scrub line is rebound first, then the indicator is placed using the parent's duration after
// the trim.
void UITimeEditorItem::trimRefresh() {
    if (editor_) editor_->RefreshHorizontal();
    if (auto* bar = UITimeBar::Instance()) {
        bar->ResetTimeLine(parent_);
        if (parent_->GetTimeLineDuration() > 0.0f)
            bar->TimeLine->UpdateIndicatorPos(parent_->LocalTime / parent_->GetTimeLineDuration(), false);
        bar->TimeLine->RefreshKeyFrames();
    }
}

// pos is a screen x, and f is its fraction of the bar: 200 on a bar from 100 to 500 gives 0.25.
// The strip uses the local width, so with b = 800 it becomes 200 wide. With update false just the
// strip moves, and the node stays as it was.
void UITimeEditorItem::OnTrimLeft(float pos, bool update) {
    if (editor_) editor_->RefreshHierarchyPreview();
    const float w = BarRight() - BarLeft();
    if (w <= 0.0f) return;
    const float f = (pos - BarLeft()) / w;
    const float b = RectOf(Content->Owner())->Width();
    RectOf(DarkenLeft->Owner())->SetSizeDelta(glm::vec2(std::max(0.0f, f * b), 0.0f));
    if (!update) return;
    Node->TrimLeft(f);
    trimRefresh();
}

void UITimeEditorItem::OnTrimRight(float pos, bool update) {
    if (editor_) editor_->RefreshHierarchyPreview();
    const float w = BarRight() - BarLeft();
    if (w <= 0.0f) return;
    // Measured from the right edge inward, as TrimRight expects: 400 on a bar from 100 to 500
    // gives 0.25.
    const float g = (BarRight() - pos) / w;
    const float b = RectOf(Content->Owner())->Width();
    RectOf(DarkenRight->Owner())->SetSizeDelta(glm::vec2(std::max(0.0f, g * b), 0.0f));
    if (!update) return;
    Node->TrimRight(g);
    trimRefresh();
}

// Cuts at the play head in a single step, without the begin and end calls that a handle drag uses.
void UITimeEditorItem::OnCutLeft() {
    if (editor_) editor_->RefreshHierarchyPreview();
    Node->TrimLeft(Node->GetCurTimeP());
    if (editor_) editor_->RefreshHorizontal();
    if (auto* bar = UITimeBar::Instance()) bar->ResetTimeLine(parent_);
}

void UITimeEditorItem::OnCutRight() {
    if (editor_) editor_->RefreshHierarchyPreview();
    // TrimRight takes the share removed from the end, so a play head at 0.7 cuts off 0.3.
    Node->TrimRight(1.0f - Node->GetCurTimeP());
    if (editor_) editor_->RefreshHorizontal();
    if (auto* bar = UITimeBar::Instance()) bar->ResetTimeLine(parent_);
}

} // namespace Quorvel::UI
