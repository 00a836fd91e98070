// The full curve editor's selection, menus, key-kind and interpolation changes, key and tangent
// drags and segment copy and paste.
#include "core/Context.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/SetParam.h"
#include "model/playback/Playback.h"
#include "model/playback/PlaybackServices.h"
#include "ui/timeline/TimelinePanels.h"
#include "ui/curves/CurveTime.h"
#include "ui/curves/CurveWidgets.h"
#include "ui/curves/UICurveEditor.h"
#include "ui/curves/UICurveHandler.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/curves/UIParamHeader.h"
#include "ui/curves/UIParamKey.h"
#include "ui/kit/PanelFrame.h"
#include "ui/kit/UIPopMenu.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using Data::GroupParam;
using Data::PKeyFrame;

namespace {
// A fixed step, not a measured one: checkMove scrolls by the same amount per call whatever time
// has passed.
constexpr float kFrameTime = 1.0f / 60.0f;
}

// --- selection ---

void UICurveEditor::Select(UICurveHandler* handler) {
    // Works in two passes. The first deselects the segments of the visible channels with their end
    // handlers and looks up the index of the given one; the second selects the handler at that
    // index in each visible channel, so a key is selected across X, Y and Z together.
    int k = -1;
    for (size_t c = 0; c < CurveSegs.size(); ++c) {
        // Channels past the third share the last hide flag, and a lone channel is shown whatever
        // its flag says. The same test recurs below and in OnPointerClick.
        if (ParamHide[std::min<size_t>(c, 2)] && CurveSegs.size() > 1) continue;
        for (auto& s : CurveSegs[c]) {
            s->Select(false);
            for (UICurveHandler* end : {s->AP0(), s->AP1()}) {
                if (!end) continue;
                end->Select(false);
                if (end == handler) k = end->Index();
            }
        }
    }
    // Covers a handler that is no segment's end, such as a single key with no segment. A null
    // handler stops at the next line, so Select(nullptr) just clears.
    if (k < 0) k = handler ? handler->Index() : -1;
    if (k < 0) return;
    for (size_t c = 0; c < CurveHandlers.size(); ++c) {
        if (ParamHide[std::min<size_t>(c, 2)] && CurveHandlers.size() > 1) continue;
        auto& list = *CurveHandlers[c];
        if (k < static_cast<int>(list.size())) list[static_cast<size_t>(k)]->Select(true);
    }
}

// Reads the selection from the keys themselves and includes hidden channels. Two selected keys of
// a three-channel vector therefore give six handlers.
std::vector<UICurveHandler*> UICurveEditor::GetSelectedHandlers() const {
    std::vector<UICurveHandler*> out;
    for (auto& channel : CurveHandlers)
        for (UICurveHandler* h : *channel)
            if (h->KeyFrame && h->KeyFrame->Selected()) out.push_back(h);
    return out;
}

// Looks at the first channel alone, so it counts key positions instead of handlers: two selected
// keys of a three-channel vector give two entries here.
std::vector<UICurveHandler*> UICurveEditor::GetSelectedKeyFrames() const {
    std::vector<UICurveHandler*> out;
    if (CurveHandlers.empty()) return out;
    for (UICurveHandler* h : *CurveHandlers.front())
        if (h->KeyFrame && h->KeyFrame->Selected()) out.push_back(h);
    return out;
}

std::vector<UICurveSeg*> UICurveEditor::GetSelectedSegs() const {
    std::vector<UICurveSeg*> out;
    for (auto& channel : CurveSegs)
        for (auto& s : channel)
            if (s->IsSelected()) out.push_back(s.get());
    return out;
}

// The partners are the handlers at the same index in the other channels, which relies on linked
// channels holding their keys in the same order. The result is empty for an unlinked parameter.
std::vector<UICurveHandler*> UICurveEditor::GetSynedHandlers(UICurveHandler* handler) const {
    std::vector<UICurveHandler*> out;
    if (!IsSyncParam() || !handler) return out;
    const int i = handler->Index();
    if (i < 0) return out;
    for (auto& channel : CurveHandlers)
        if (i < static_cast<int>(channel->size()) && (*channel)[static_cast<size_t>(i)] != handler)
            out.push_back((*channel)[static_cast<size_t>(i)]);
    return out;
}

void UICurveEditor::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (e.dragging || !Viewport->ContainsScreenPoint(e.position)) return;
    // Taken before any selection changes; these handlers are deselected only if the click really
    // hits a segment.
    const std::vector<UICurveHandler*> remembered = GetSelectedHandlers();
    auto visible = [&](size_t c) { return !(ParamHide[std::min<size_t>(c, 2)] && CurveSegs.size() > 1); };
    for (size_t c = 0; c < CurveSegs.size(); ++c)
        if (visible(c))
            for (auto& s : CurveSegs[c]) s->Select(false);
    for (size_t c = CurveSegs.size(); c-- > 0;) {
        if (!visible(c)) continue;
        for (auto& s : CurveSegs[c]) {
            if (!s->CheckClickOn(e.position)) continue;
            s->Select(true);
            for (UICurveHandler* h : remembered) h->Select(false);
            // Leaves the inner loop only, so a click where several channels overlap can select one
            // segment in each visible channel.
            break;
        }
    }
    // Runs whether or not a segment was hit. The loop walks a copy, so it stays valid even if the
    // list returned by Shown() changes meanwhile.
    for (UIParamKey* k : std::vector<UIParamKey*>(UIParamKey::Shown())) k->Select(false);
}

void UICurveEditor::CheckShowMenu() {
    if (!param_ || param_->ForceHold()) return;
    const int handlers = static_cast<int>(GetSelectedHandlers().size());
    const int segs = static_cast<int>(GetSelectedSegs().size());
    // The choice of menu depends on nothing but these two counts, so equal counts mean the right
    // menu is already up. Selecting a different key without changing the count does no work.
    if (handlers == lastSelectedHandlerCount_ && segs == lastSelectedSegCount_) return;
    lastSelectedHandlerCount_ = handlers;
    lastSelectedSegCount_ = segs;
    HandlerMenu->SetActive(false);
    SegMenu->SetActive(false);
    CurveMenu->SetActive(false);
    // Segments win over handlers: with one segment and two handlers selected, the segment menu
    // shows. The curve menu is the one for an empty selection.
    if (segs > 0) SegMenu->SetActive(true);
    else if (handlers > 0) HandlerMenu->SetActive(true);
    else CurveMenu->SetActive(true);
}

// --- key kinds and interpolations ---

UICurveHandler* UICurveEditor::prevOf(UICurveHandler* h) const { return h ? h->Prev() : nullptr; }

// Runs the change and its follow-up work inside one Edit, so undo takes back both together. The
// key kind and interpolation commands below all go through here.
void UICurveEditor::keyKindEdit(const std::function<void()>& change) {
    Edit([&] {
        change();
        afterKeyKinds();
    });
}

// The curve data is complete when this runs. Cached frames were made with the old shape and have
// to go, and listeners are told last, once a point set has been brought in line by SyncCurveX.
void UICurveEditor::afterKeyKinds() {
    RefreshCurve();
    Logic::Playback::ClearFrameCache();
    if (auto* set = dynamic_cast<Data::SetParam*>(param_.get())) set->SyncCurveX();
    RaiseKeyChanged();
}

void UICurveEditor::MakeAutoBezier() {
    keyKindEdit([&] {
        const auto selected = GetSelectedHandlers();
        // Counts key positions, not handlers, so one selected key of a vector does not pass as
        // several. From two positions on, the selected keys get a sine ease in and out and the
        // method stops there; a single position goes on to the automatic tangents below.
        if (GetSelectedKeyFrames().size() >= 2) {
            for (UICurveHandler* h : selected) {
                h->KeyFrame->MakeInterpolation(EInterpolation::Sine, EEasing::InOut);
                h->RefreshState();
            }
            return;
        }
        for (UICurveHandler* h : selected) {
            UICurveHandler* p = prevOf(h);
            h->KeyFrame->MakeAutoBezier();
            p->KeyFrame->MakeAutoBezier();
            h->RefreshState();
            p->RefreshState();
        }
    });
}

// A segment takes its kind from its start key, so changing the selected key and the one before it
// reshapes the curve on both sides of the selection.
void UICurveEditor::MakeBezier() {
    keyKindEdit([&] {
        for (UICurveHandler* h : GetSelectedHandlers()) {
            UICurveHandler* p = prevOf(h);
            h->KeyFrame->MakeBezier();
            p->KeyFrame->MakeBezier();
            h->RefreshState();
            p->RefreshState();
        }
    });
}

void UICurveEditor::MakeLinear() {
    keyKindEdit([&] {
        using H = PKeyFrame::EHandle;
        for (UICurveHandler* h : GetSelectedHandlers()) {
            h->KeyFrame->MakeLinear();
            UICurveHandler* p = prevOf(h);
            // The segment before the key is straightened only if it was held or eased. A previous
            // key with a Bezier kind keeps its hand-set tangents.
            if (p->KeyFrame->Handle == H::Interpolation || p->KeyFrame->Handle == H::Hold) {
                p->KeyFrame->MakeLinear();
                p->RefreshState();
            }
            h->RefreshState();
        }
    });
}

// Touches only the selected key, so the value is held from that key to the next one and the
// segment leading into it keeps its shape.
void UICurveEditor::MakeHold() {
    keyKindEdit([&] {
        for (UICurveHandler* h : GetSelectedHandlers()) {
            h->KeyFrame->MakeHold();
            h->RefreshState();
        }
    });
}

// Writes the kind to the start key alone, because that key decides the shape of the whole segment.
// Segments without a start handler are passed over.
void UICurveEditor::ApplyInterpolation(EInterpolation kind, EEasing ease) {
    keyKindEdit([&] {
        for (UICurveSeg* s : GetSelectedSegs()) {
            UICurveHandler* start = s->AP0();
            if (!start) continue;
            start->KeyFrame->MakeInterpolation(kind, ease);
            start->RefreshState();
        }
    });
}

// Values below 2 apply a linear segment at once, as easing makes no difference to a straight line.
// The others first open a menu for the ease direction, and nothing changes until an entry is
// picked.
void UICurveEditor::MakeInterpolation(int interp) {
    if (interp < 2) {
        ApplyInterpolation(EInterpolation::Linear, EEasing::In);
        return;
    }
    // The position in this table is also the index of the button in MenuOps, so both must keep the
    // same order: 6 stands at position 2 and opens its menu at MenuOps[2]. A value not listed,
    // such as 7, gives position 6 and is ignored.
    const int kinds[] = {2, 3, 6, 8, 9, 10};
    const int at = static_cast<int>(std::find(std::begin(kinds), std::end(kinds), interp) - std::begin(kinds));
    if (at >= 6) return;
    Engine::UI::Button* icon = MenuOps[static_cast<size_t>(at)];
    UIPopMenu* menu = UIPopMenu::Open(PanelFrame::PopupLayer(Owner()));
    if (!menu) return;
    // Captured by value in the entries, which run after this method has returned. They act on the
    // segments selected at that later moment.
    const auto kind = static_cast<EInterpolation>(interp);
    const auto c = Engine::UI::RectOf(icon->Owner())->WorldRect();
    menu->Activate(
        c.Center(), c, icon->Owner()->GetComponent<Engine::UI::Image>(),
        {{Extension::LocString("_easein"), "ease_in", [this, kind] { ApplyInterpolation(kind, EEasing::In); }},
         {Extension::LocString("_easeout"), "ease_out", [this, kind] { ApplyInterpolation(kind, EEasing::Out); }},
         {Extension::LocString("_easeinout"), "ease_in_out",
          [this, kind] { ApplyInterpolation(kind, EEasing::InOut); }}});
}

void UICurveEditor::OnClickMainMenu() {
    // Brings cur_ and next_ up to date first, because OpenCurveMenu enables its copy and paste
    // entries by them.
    GetCurrentKeys(false);
    paramIndex_ = 0;
    OpenCurveMenu(MenuIcon ? MenuIcon->Owner() : nullptr, "_switch_to_easy_mode", ECurveEditorMode::Easy);
}

void UICurveEditor::afterCurvePasted() {
    // The linked channels are written before the redraw, so one RefreshCurve shows them all.
    SynGroupKeys(cur_, next_);
    RefreshCurve();
}

// The paste to all has already synced the channels of this pair, and the redraw waits for
// afterCurvesPasted, which runs once after the last pair.
void UICurveEditor::afterPairPasted() { RaiseKeyChanged(); }

void UICurveEditor::afterCurvesPasted() { RefreshCurve(); }

// --- drags ---

void UICurveEditor::BeginMoveHandler(int pointerId, UICurveHandler* handler, glm::vec2 pos) {
    curHandler_ = handler;
    inDragHandler_ = true;
    pointerId_ = pointerId;
    pointer_ = pos;
    // Both lists are fixed for the whole drag. The start positions let stepDrag place the other
    // keys from where they began instead of adding up small moves. The dragged handler's own
    // StartDragPos is not set here, so it must be in place before the first step.
    selectedHandlers_ = GetSelectedHandlers();
    synedHandlers_ = GetSynedHandlers(handler);
    for (UICurveHandler* h : selectedHandlers_)
        if (h != handler) h->StartDragPos = h->ScreenPos();
    for (UICurveHandler* h : synedHandlers_)
        if (h != handler) h->StartDragPos = h->ScreenPos();
    // The gesture, the open edit and the time bar's edge scrolling are all closed again in
    // EndMoveHandler; a begin without its end would leave them running.
    UIParamEditor::BeginGesture();
    edit_.Begin(param_);
    if (Viewport) TimelinePanels::EnableTimeBarEdgeScroll(Viewport->WorldRect());
}

void UICurveEditor::EndMoveHandler(UICurveHandler*) {
    // An end without a begin does nothing, so the edit and the gesture are not closed twice.
    if (!inDragHandler_) return;
    stepDrag(); // the last pointer position counts
    for (auto& channel : CurveHandlers)
        for (UICurveHandler* h : *channel) h->RefreshState();
    RefreshBound(min_, max_, true);
    RefreshView();
    // Cleared only now because stepDrag above does its work only while the flag is set. The edit
    // is closed after that last step for the same reason.
    inDragHandler_ = false;
    edit_.End();
    UIParamEditor::EndGesture();
    CurveWidgets::HideToast();
    TimelinePanels::EnableTimeBarEdgeScroll(std::nullopt);
}

void UICurveEditor::BeginMoveCP(int pointerId, UICurveCP* cp, glm::vec2 pos) {
    inDragCP_ = true;
    curCP_ = cp;
    pointerId_ = pointerId;
    pointer_ = pos;
    // Set before GetSynedHandlers below, which looks up the partners of this handler.
    curHandler_ = cp->Handler;
    UIParamEditor::BeginGesture();
    edit_.Begin(param_);
    selectedHandlers_ = GetSelectedHandlers();
    synedHandlers_ = GetSynedHandlers(curHandler_);
}

void UICurveEditor::EndMoveCP(UICurveCP*) {
    if (!inDragCP_) return;
    stepDrag();
    for (auto& channel : CurveHandlers)
        for (UICurveHandler* h : *channel) h->RefreshState();
    // Takes back the vertical scrolling that checkMove added during the drag, before the value
    // range is worked out anew.
    Content->SetSizeDelta({Content->SizeDelta().x, 0.0f});
    Content->SetAnchoredPosition({0.0f, 0.0f});
    RefreshBound(min_, max_, true);
    SyncScroll();
    inDragCP_ = false;
    edit_.End();
    UIParamEditor::EndGesture();
    if (auto* set = dynamic_cast<Data::SetParam*>(param_.get())) set->SyncCurveX();
}

// One step of whichever drag is running, used while dragging and once more by both End methods.
// With no drag active it does nothing.
void UICurveEditor::stepDrag() {
    if (inDragHandler_ && curHandler_) {
        if (curHandler_->KeyFrame->Selected()) {
            for (UICurveHandler* h : selectedHandlers_) {
                if (h == curHandler_) continue;
                // The other selected keys follow sideways only: each takes the pointer's
                // horizontal way from its own start. With the pointer gone from 100 to 130, a key
                // that began at 200 is placed at 230, its height still that of the drag's start.
                const glm::vec2 d = ScreenToData(
                    {pointer_.x - curHandler_->StartDragPos.x + h->StartDragPos.x, h->StartDragPos.y});
                h->KeyFrame->SetX(std::clamp(d.x, 0.0f, 1.0f));
                h->KeyFrame->SetY(d.y);
            }
        }
        for (UICurveHandler* h : synedHandlers_) {
            if (h == curHandler_) continue;
            h->KeyFrame->SetX(curHandler_->KeyFrame->X());
            h->KeyFrame->SetY(curHandler_->KeyFrame->Y());
        }
        edit_.Step([&] { updateData(curHandler_, pointer_); });
        Logic::PlaybackServices::Get().RefreshTool(-1.0f);
        CurveWidgets::KeyToast(pointer_, *curHandler_->KeyFrame);
        if (header_) header_->RefreshKeyFrames();
        checkMove(pointer_);
        RefreshCurve();
    } else if (inDragCP_ && curCP_) {
        edit_.Step([&] { updateCP(); });
        Logic::PlaybackServices::Get().RefreshTool(-1.0f);
        // Scrolls before the redraw, so the curve is drawn with the content already in its new
        // place.
        checkMove(pointer_);
        RefreshCurve();
    }
}

// Moves the key to the pointer, with two snaps: in time to the play head, in value to another
// channel's key. Returns true only for the value snap.
bool UICurveEditor::updateData(UICurveHandler* handler, glm::vec2 pos) {
    // The time tolerance is 2% of the visible part, so it tightens with zoom: a viewport of 500
    // over content of 2000 gives 0.02 * 500 / 2000 = 0.005, before the scaling by ViewSpan.
    float e = 0.02f * Viewport->Width() / std::max(Content->Width(), 1e-6f);
    e *= CurveTime::ViewSpan(param_->Node());
    const float p = param_->Node() ? param_->Node()->GetLocalTimeP() : 0.0f;
    glm::vec2 d = ScreenToData(pos);
    if (std::fabs(d.x - p) <= e) d.x = p;
    PKeyFrame& key = *handler->KeyFrame;
    key.SetX(std::clamp(d.x, 0.0f, 1.0f));
    float snapped = d.y;
    const int channel = key.Param ? snap(*key.Param, key, d.y, snapped) : -1;
    key.SetY(channel >= 0 ? snapped : d.y);
    // The key may have passed a neighbour, so the lists are put in order again. With a parameter
    // editor present the sort goes through it; otherwise just this editor sorts.
    if (UIParamEditor* editor = UIParamEditor::Instance()) editor->SortKeyFrames();
    else SortKeyFrames();
    return channel >= 0;
}

// Compares the value with the key at the same index in the group's other channels. Returns the
// channel it snapped to, or -1 with the value unchanged. Linked vectors are left out, since their
// channels move together anyway.
int UICurveEditor::snap(Data::AnimParam& param, PKeyFrame& key, float y, float& snapped) {
    snapped = y;
    auto* g = dynamic_cast<GroupParam*>(param_.get());
    if (param.KeyFrames.size() <= 1 || !g || (g->CanSync && g->Sync)) return -1;
    const auto it = std::find_if(param.KeyFrames.begin(), param.KeyFrames.end(),
                                 [&](const auto& k) { return k.get() == &key; });
    if (it == param.KeyFrames.end()) return -1;
    const size_t i = static_cast<size_t>(it - param.KeyFrames.begin());
    for (size_t c = 0; c < g->Params.size(); ++c) {
        if (g->Params[c].get() == &param || i >= g->Params[c]->KeyFrames.size()) continue;
        const float v = g->Params[c]->KeyFrames[i]->Y();
        // The tolerance is 1.8% of the shown value range: with a range of 10, values closer than
        // 0.18 snap. The first channel within reach wins, even if a later one is nearer.
        if (std::fabs(y - v) < (max_ - min_) * 0.018f) {
            snapped = v;
            return static_cast<int>(c);
        }
    }
    return -1;
}

bool UICurveEditor::updateCP() {
    UICurveHandler* h = curHandler_;
    if (!h || !curCP_) return false;
    // The tangent is read from where the handle widget stands, not from pointer_, so the widget
    // must already have been moved. The mean of corners 0 and 2 is taken as its centre.
    const auto cc = Engine::UI::RectOf(curCP_->Owner())->WorldCorners();
    const glm::vec2 c = ScreenToData((glm::vec2(cc[0]) + glm::vec2(cc[2])) * 0.5f);
    const glm::vec2 k = ScreenToData(h->ScreenPos());
    const bool out = curCP_->Dir() == 1;
    // A tangent may not reach past the neighbouring key in time: for a key at 0.4 with the next at
    // 0.7, an outgoing handle at 0.9 is cut to 0.7 and stored as an offset of 0.3.
    const float lo = out ? k.x : h->Prev()->KeyFrame->X();
    const float hi = out ? h->Next()->KeyFrame->X() : k.x;
    // Ordering the bounds matters because k.x comes from the screen and may land slightly beyond
    // the neighbour; std::clamp needs its lower bound not to exceed the upper.
    const float xc = std::clamp(c.x, std::min(lo, hi), std::max(lo, hi));
    curCP_->SetCP({xc - k.x, c.y - k.y});
    // An automatic key stays smooth by mirroring: (0.1, 0.5) on one side gives (-0.1, -0.5) on the
    // other. Other kinds let the two sides differ.
    if (h->KeyFrame->Handle == PKeyFrame::EHandle::AutoBezier && curCP_->Opposite())
        curCP_->Opposite()->SetCP(-curCP_->CP());
    if (IsSyncParam())
        for (UICurveHandler* s : synedHandlers_) {
            // Both tangents are copied, because the mirroring above may have changed the side that
            // is not being dragged.
            s->KeyFrame->CP0 = h->KeyFrame->CP0;
            s->KeyFrame->CP1 = h->KeyFrame->CP1;
        }
    return true;
}

// Scrolls the content when the pointer enters the padding at the top or bottom edge or goes beyond
// it, faster the further it goes. With the lower edge at 100, a pad of 20 and the pointer at 90,
// one call moves it by 30 / 60 * 2 = 1.
bool UICurveEditor::checkMove(glm::vec2 pos) {
    const Engine::UI::UiRect v = Viewport->WorldRect();
    const float pad = Pad();
    float dy = 0.0f;
    if (pos.y < v.y + pad) dy = (v.y + pad - pos.y) * kFrameTime * 2.0f;
    else if (pos.y > v.Max().y - pad) dy = -(pos.y - (v.Max().y - pad)) * kFrameTime * 2.0f;
    if (dy == 0.0f) return false;
    Content->SetAnchoredPosition(Content->AnchoredPosition() + glm::vec2(0.0f, dy));
    return true;
}

} // namespace Quorvel::UI
