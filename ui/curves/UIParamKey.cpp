/*
 * Draws one key as a diamond marker, lists enabled markers in a shared registry, and turns presses
 * and drags into selection, play head jumps and key moves. Build lays out the parts and Activate
 * binds a marker to a key, after which the key's callbacks drive OnSelected and OnHovered. Drag
 * events go to the owning strip, which calls back BeginMove, then Snaped, then Move when nothing
 * snapped, on the selected markers. OnRelease and OnDisable drop the callbacks, so a pooled marker
 * follows a key again after its next Activate.
 */
#include "ui/curves/UIParamKey.h"

#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiInputSource.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/SetParam.h"
#include "ui/timeline/TimelinePanels.h"
#include "ui/curves/CurveTime.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/curves/UIParamTimeLine.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using Data::PKeyFrame;
using Engine::UI::Image;
using Engine::UI::RectOf;

namespace {
// Built on first use. It holds plain pointers and owns no marker: OnEnable adds one and OnDisable
// takes it out, so an entry must not outlive its marker.
std::vector<UIParamKey*>& Registry() {
    static std::vector<UIParamKey*> shown;
    return shown;
}

Image* Part(Engine::SceneObject& root, const char* name, glm::vec2 size, glm::vec4 color) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject(name, &root);
    RectOf(o)->SetSizeDelta(size);
    auto* img = o->AddComponent<Image>();
    img->color = color;
    img->raycastTarget = false;
    return img;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
} // namespace

void UIParamKey::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

const std::vector<UIParamKey*>& UIParamKey::Shown() { return Registry(); }

void UIParamKey::DeselectAll() {
    const std::vector<UIParamKey*> shown = Registry(); // deselection redraws, which may not reorder
    for (UIParamKey* k : shown)
        if (k->PK && k->PK->Param) k->PK->SetSelected(false);
}

void UIParamKey::Build(Engine::SceneObject& root) {
    RectOf(&root)->SetSizeDelta(glm::vec2(Size));
    auto* hit = root.AddComponent<Image>();
    // Transparent, yet it is the marker's pointer target: the images made by Part switch
    // raycastTarget off, so a press lands on the root, where the press-drag sits.
    hit->color = glm::vec4(0.0f);
    auto* key = root.AddComponent<UIParamKey>();
    key->ShadowBox = Part(root, "ShadowBox", {Size * 2, Size * 1.6f}, glm::vec4(0.0f));
    Engine::SceneObject* collider = Engine::UI::CreateUiObject("ShadowCollider", &root);
    key->ShadowCollider = RectOf(collider);
    key->Frame = Part(root, "Frame", glm::vec2(Size + 4), glm::vec4(0.0f));
    RectOf(key->Frame->Owner())->SetLocalZRotation(45.0f);
    key->Icon = Part(root, "Icon", glm::vec2(Size * 0.7f), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    RectOf(key->Icon->Owner())->SetLocalZRotation(45.0f);
    key->Type = Part(root, "Type", glm::vec2(4.0f), glm::vec4(1.0f));
    RectOf(key->Type->Owner())->SetAnchoredPosition({0.0f, -Size * 0.5f});
}

void UIParamKey::Activate(EType type, UIParamTimeLine* owner, const std::shared_ptr<PKeyFrame>& pk, Widget* subItem) {
    Owner()->SetActive(true);
    type_ = type;
    owner_ = owner;
    subItem_ = subItem;
    // A preview mark never takes the pointer from the clip bar under it.
    if (auto* hit = Owner()->GetComponent<Image>()) hit->raycastTarget = type == EType::Editable;
    // Must come before the new subscription: a reused marker may still listen to its former key
    // and would redraw for both.
    unregister();
    PK = pk;
    if (pk) {
        // The subscription comes before the resets below, so a redraw they raise reaches this
        // marker. The type, owner and row are set earlier still, because OnSelected reads them.
        subscribed_ = pk;
        selectId_ = pk->OnSelectCB.Add([this] { OnSelected(); });
        hoverId_ = pk->OnHoveredCB.Add([this] { OnHovered(); });
        if (type == EType::Editable) {
            pk->SetSelected(false);
            pk->SetHovered(false);
        } else {
            // A clip row's preview is rebuilt after every key edit, a drag's steps too: it shows
            // the key as it is and leaves its selection to the strips.
            OnSelected();
            OnHovered();
        }
    }
    UpdateShadowPos();
}

// Works from its own reference to the key, not from PK, so the callbacks come off the right key
// even after PK has changed. Clearing that reference turns a repeated call into a no-op.
void UIParamKey::unregister() {
    if (!subscribed_) return;
    subscribed_->OnSelectCB.Remove(selectId_);
    subscribed_->OnHoveredCB.Remove(hoverId_);
    subscribed_.reset();
}

void UIParamKey::Select(bool flag) {
    if (PK) PK->SetSelected(flag);
}
void UIParamKey::Hover(bool flag) {
    if (PK) PK->SetHovered(flag);
}

// Redraws the whole marker from the key's present state, not just its selection. The strip also
// calls it directly when preview mode changes, so it first restores the normal scale and shadow
// box and then applies the preview looks.
void UIParamKey::OnSelected() {
    if (!PK || !PK->Param || !PK->Param->Node()) {
        Engine::Log::Error("Pending Fix!! Key Frame Missed");
        return;
    }
    if (!Icon) return;
    const UIStyle& style = UIStyle::Instance();
    using H = PKeyFrame::EHandle;
    // Linear can come from the key's own handle mode or from an interpolated key whose curve is
    // linear; both hide the type mark.
    const bool linear = PK->Handle == H::Linear ||
                        (PK->Handle == H::Interpolation && PK->Interpolation == EInterpolation::Linear);
    Type->Owner()->SetActive(!linear);
    Icon->color = PK->Selected() ? style.HighlightColor2() : glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    RectOf(Icon->Owner())->SetLocalScale(glm::vec2(1.0f));
    ShadowBox->Owner()->SetActive(true);
    if (type_ == EType::Editable && owner_ && owner_->IsPreview()) {
        Icon->color = style.FrameColor2();
        RectOf(Icon->Owner())->SetLocalScale(glm::vec2(0.3f));
        ShadowBox->Owner()->SetActive(false);
    } else if (type_ == EType::TimeLineSubPreview) {
        ShadowBox->Owner()->SetActive(false);
        const auto* node = CurveTime::AsNode(PK->Param->Node());
        const bool group = node && node->IsGroup();
        const Data::Color c = node ? node->Color : Data::Color::White();
        // Inverting the clip colour makes the mark stand out from its row: (0.2, 0.6, 1.0) gives
        // (0.8, 0.4, 0.0). A group's mark is plain white.
        Icon->color = group ? glm::vec4(1.0f) : glm::vec4(1.0f - c.r, 1.0f - c.g, 1.0f - c.b, 1.0f);
        if (subItem_) {
            scalePreview();
            // Again once the row's layout has settled.
            if (auto* d = Dispatcher::Main()) {
                // The call runs later, when the marker may be gone; the handle then yields null
                // and nothing happens.
                Engine::Handle<UIParamKey> self(this);
                d->Enqueue(
                    [self] {
                        if (UIParamKey* k = self.Get()) k->scalePreview();
                    },
                    1);
            }
        }
    }
    Selected = PK->Selected();
}

void UIParamKey::OnHovered() {
    if (!PK || !Frame) return;
    Frame->color = PK->Hovered() ? glm::vec4(1.0f) : glm::vec4(0.0f);
    Hovered = PK->Hovered();
}

// A row 100 units high shows the icon at full size, so a row of 40 gives a scale of 0.4. With the
// row gone the scale stays as it was.
void UIParamKey::scalePreview() {
    if (Widget* row = subItem_.Get(); row && Icon)
        RectOf(Icon->Owner())->SetLocalScale(glm::vec2(RectOf(row->Owner())->Height() / 100.0f));
}

// The midpoint of two opposite corners is the centre whatever the pivot.
glm::vec2 UIParamKey::WorldPos() {
    const auto c = RectOf(Owner())->WorldCorners();
    return (glm::vec2(c[0]) + glm::vec2(c[2])) * 0.5f;
}

// Shifts the shadow box inwards as the marker nears either end of the visible strip. It depends on
// the marker's current place, so it has to run again after a move or a scroll.
void UIParamKey::UpdateShadowPos() {
    if (!owner_ || !ShadowBox || !ShadowCollider) return;
    owner_->RefreshCorners();
    // The marker's place across the viewport, 0 at the left edge and 1 at the right. The lower
    // bound of 1 avoids dividing by zero before the strip has a width.
    const float a = (WorldPos().x - owner_->BL().x) / std::max(owner_->Size().x, 1.0f);
    const float b = RectOf(ShadowBox->Owner())->Width();
    const float m = RectOf(Owner())->Width();
    ShadowCollider->SetAnchoredPosition({0.0f, 0.0f});
    Engine::UI::RectTransform* box = RectOf(ShadowBox->Owner());
    const float y = box->AnchoredPosition().y;
    auto collider = [&](glm::vec2 anchor, float w) {
        ShadowCollider->SetPivot(anchor);
        ShadowCollider->SetAnchors(anchor, anchor);
        ShadowCollider->SetSizeDelta({w, m});
    };
    if (a < 0.1f) {
        collider({1.0f, 0.5f}, 40.0f);
        // The shift grows from nothing at a = 0.1 to half the box width at the edge. With a box 36
        // wide, a = 0.05 gives 0.5 * 18 = 9 units to the right.
        box->SetAnchoredPosition({Clamp01(1.0f - a / 0.1f) * b / 2.0f, y});
        ShadowBox->color = {0.5f, 0.5f, 0.5f, 0.1f};
    } else if (a > 0.86f) {
        collider({0.0f, 0.5f}, 40.0f);
        // The mirrored case starts at 0.86 and is 1.4 times stronger: a = 0.93 with a box 36 wide
        // gives 0.5 * 18 * -1.4 = -12.6 units.
        box->SetAnchoredPosition({Clamp01(1.0f - (1.0f - a) / 0.14f) * b / 2.0f * -1.4f, y});
        ShadowBox->color = {0.5f, 0.5f, 0.5f, 0.1f};
    } else {
        collider({0.5f, 0.5f}, m);
        box->SetAnchoredPosition({0.0f, y});
        ShadowBox->color = glm::vec4(0.0f);
    }
}

void UIParamKey::BeginMove(glm::vec2) {
    startMovePos_ = WorldPos();
    RectOf(Owner())->SetAsLastSibling();
    // Zero marks a ratio as not recorded. Move rejects it, so nothing from an earlier drag reaches
    // the handles when a neighbour is missing or shares this key's X.
    ppcp1_ = ppcp0_ = pncp1_ = pncp0_ = 0.0f;
    if (!PK || dynamic_cast<Data::SetParam*>(PK->Param)) return;
    PKeyFrame* P = PK->Prev();
    PKeyFrame* N = PK->Next();
    if (P && P != PK.get() && PK->X() - P->X() != 0.0f) {
        // Handle lengths are kept as shares of the gap. A CP0.x of 0.1 over a gap of 0.4 is stored
        // as 0.25, and once the gap is 0.6 Move writes 0.15.
        ppcp1_ = P->CP1.x / (PK->X() - P->X());
        ppcp0_ = PK->CP0.x / (PK->X() - P->X());
    }
    if (N && N != PK.get() && N->X() - PK->X() != 0.0f) {
        pncp1_ = PK->CP1.x / (N->X() - PK->X());
        pncp0_ = N->CP0.x / (N->X() - PK->X());
    }
}

// Turns a screen x into a share of the scrolled content, then through the strip's FromStrip into a
// fraction of the key's layer, clamped to 0..1. Owner, key and parameter must be set; both callers
// check them first.
float UIParamKey::fractionAt(float x, float* width) {
    const Engine::UI::UiRect content = owner_->Content->WorldRect();
    owner_->RefreshCorners();
    float W = owner_->Size().x;
    const float q = Clamp01((x - content.x) / std::max(content.width, 1.0f));
    const Logic::NodeBase* node = PK->Param->Node();
    const float e = owner_->FromStrip(q);
    const auto& ctx = OpenProject::Current().Context;
    if (ctx && ctx->Node.get() == node) W *= CurveTime::ViewSpan(node);
    else if (!UIParamEditor::IsShown() && ctx && ctx->Node && node && node->GetTimeLineDuration() > 0.0f)
        W /= node->GetTimeLineDuration() / std::max(ctx->Node->GetTimeLineDuration(), 1e-6f);
    // Rounded to the nearest frame of the key's layer; half a frame rounds up.
    float r = Clamp01(e);
    const int frames = node ? node->GetTotalFrame() : 0;
    if (frames > 0) {
        // With 100 frames a step is 0.01: 0.234 leaves 0.004 and falls to 0.23, while 0.237 leaves
        // 0.007 and rises to 0.24. The clamp afterwards stops rounding up from passing the end.
        const float s = 1.0f / static_cast<float>(frames);
        const float f = std::fmod(r, s);
        r = f < s / 2.0f ? r - f : r - f + s;
        r = Clamp01(r);
    }
    if (width) *width = W / std::max(content.width, 1.0f);
    return r;
}

// Returns the fraction to snap to, or -1 for none, and changes nothing itself. The play head is
// tried before the layer's start and end, so it wins when several are near.
float UIParamKey::Snaped(glm::vec2 delta) {
    if (!owner_ || !PK || !PK->Param || !PK->Param->Node()) return -1.0f;
    if (dynamic_cast<Data::SetParam*>(PK->Param)) return -1.0f;
    float w = 0.0f;
    const float r = fractionAt(startMovePos_.x + delta.x, &w);
    // The reach follows the zoom, being 2% of the visible width, or 1% on a PC. For a width of 0.5
    // that is 0.01 or 0.005, and the start and end get 80% of it.
    float t = w * 0.02f;
    if (Env::IsPC()) t *= 0.5f;
    const Logic::NodeBase* node = PK->Param->Node();
    const float head = node->GetLocalTimeP();
    if (std::fabs(r - head) <= t) return head;
    const float u = 0.8f * t;
    const auto* n = CurveTime::AsNode(node);
    const float d = node->GetTimeLineDuration();
    if (n && d > 0.0f) {
        if (std::fabs(r - n->GetTimeLineStart() / d) <= u) return n->GetTimeLineStart() / d;
        if (std::fabs(r - n->GetTimeLineEnd() / d) <= u) return n->GetTimeLineEnd() / d;
    }
    return -1.0f;
}

void UIParamKey::Move(glm::vec2 delta) {
    if (!owner_ || !PK || !PK->Param) return;
    // The position is worked out from where the drag began, not from the last step, so frame
    // rounding doesn't add up. X has to be set before the handles, which are scaled to the new
    // gaps.
    PK->SetX(Clamp01(fractionAt(startMovePos_.x + delta.x, nullptr)));
    UpdateShadowPos();
    if (dynamic_cast<Data::SetParam*>(PK->Param)) return;
    PKeyFrame* P = PK->Prev();
    PKeyFrame* N = PK->Next();
    // Tiny and huge ratios are passed over and leave the handle as it is, which also covers the
    // zeros set by BeginMove.
    auto ratioOk = [](float r) { return std::fabs(r) > 0.001f && std::fabs(r) < 999.0f; };
    const bool prevGap = P && P != PK.get() && PK->X() - P->X() > 0.001f;
    const bool nextGap = N && N != PK.get() && N->X() - PK->X() > 0.001f;
    if (prevGap) {
        if (ratioOk(ppcp1_)) P->CP1.x = ppcp1_ * (PK->X() - P->X());
        if (ratioOk(ppcp0_)) PK->CP0.x = ppcp0_ * (PK->X() - P->X());
    }
    if (nextGap) {
        if (ratioOk(pncp1_)) PK->CP1.x = pncp1_ * (N->X() - PK->X());
        if (ratioOk(pncp0_)) N->CP0.x = pncp0_ * (N->X() - PK->X());
    }
    if (!prevGap && !nextGap) return;
    // In a synced group the other channels take over this channel's handle x values, paired by
    // index. A channel with a different number of keys has no such pairing and is skipped.
    auto* group = PK->Param->Group;
    if (!group || !group->Sync) return;
    const auto& own = PK->Param->KeyFrames;
    for (auto& child : group->Params) {
        if (child.get() == PK->Param || child->KeyFrames.size() != own.size() || own.empty()) continue;
        for (size_t i = 0; i < own.size(); ++i) {
            child->KeyFrames[i]->CP0.x = own[i]->CP0.x;
            child->KeyFrames[i]->CP1.x = own[i]->CP1.x;
        }
    }
}

namespace {
// Without an event system no modifier can be read, and the press counts as a plain one.
bool AddingToSelection() {
    const Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current();
    if (!events) return false;
    const auto& in = events->InputSource();
    using Engine::Key;
    return in.Key(Key::LeftShift) || in.Key(Key::RightShift) || in.Key(Key::LeftControl) || in.Key(Key::RightControl);
}
} // namespace

void UIParamKey::OnPointerDown(Engine::UI::PointerEventData&) {
    if (!owner_) return;
    dragged_ = false;
    adding_ = PK && AddingToSelection();
    // Has to be read before the selection changes below, since the release uses it to tell a
    // second modifier click from a first.
    wasSelected_ = PK && PK->Selected();
    if (adding_) PK->SetSelected(true);
    else if (PK && !PK->Selected()) owner_->Select(this);
}

void UIParamKey::OnPointerUp(Engine::UI::PointerEventData&) {
    if (!owner_ || !PK || !PK->Param || dragged_) return;
    if (adding_) {
        // A second Shift or Ctrl click on a selected key takes it out; the play head stays.
        if (wasSelected_) PK->SetSelected(false);
        return;
    }
    float p = PK->X();
    const auto& ctx = OpenProject::Current().Context;
    const Logic::NodeBase* node = PK->Param->Node();
    // The play head runs in the edited layer's time, so a key of another layer is converted by way
    // of world time. Layers without a duration are left out to avoid a division by zero.
    if (ctx && ctx->Node && node && ctx->Node.get() != node && ctx->Node->GetTimeLineDuration() > 0.0f)
        p = ctx->Node->ToLocalTime(node->ToWorldTime(p * node->GetTimeLineDuration(), true)) /
            ctx->Node->GetTimeLineDuration();
    // The segment arriving at this key is also shaped by the previous key's handles, so both keys
    // are clamped.
    if (PKeyFrame* prev = PK->Prev()) {
        prev->ClampControlPoint(0);
        prev->ClampControlPoint(1);
    }
    PK->ClampControlPoint(0);
    PK->ClampControlPoint(1);
    TimelinePanels::PlacePlayHead(p, !(ctx && ctx->TimeEditorOpened));
    // Narrows a wider selection, which the press had kept for a possible drag, down to this key.
    owner_->Select(this);
}

void UIParamKey::OnBeginDrag(Engine::UI::PointerEventData& e) {
    if (!owner_) return;
    owner_->BeginMove(e.position);
    // Tells the release that this was a drag, so it neither moves the play head nor changes the
    // selection.
    dragged_ = true;
}

void UIParamKey::OnDrag(Engine::UI::PointerEventData& e) {
    if (!owner_) return;
    // The strip moves the selected markers together, this one among them, so the marker doesn't
    // move its own key here.
    if (PK && PK->Selected()) owner_->Move(e.position);
    UpdateShadowPos();
}

void UIParamKey::OnEndDrag(Engine::UI::PointerEventData&) {
    if (owner_) owner_->EndMove();
}

void UIParamKey::OnRelease() {
    unregister();
    PK.reset();
    owner_ = nullptr;
    subItem_ = nullptr;
}

void UIParamKey::OnEnable() {
    auto& r = Registry();
    // The search keeps a marker from being listed twice if it is enabled again.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

// Enabling the marker later restores its registry entry but not the key callbacks; those return
// with Activate.
void UIParamKey::OnDisable() {
    unregister();
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void UIParamKey::OnDestroy() { OnDisable(); }

} // namespace Quorvel::UI
