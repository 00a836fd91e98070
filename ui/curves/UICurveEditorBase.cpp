/*
 * Picks the pair of neighbouring keys around the current time and applies shared edits to it.
 * EditedKeys resolves which key list counts, GetCurrentKeys stores the pair in cur_ and next_, and
 * the menu actions then work on that pair through Edit, which turns a change into one undo step.
 * PasteCurve and SynGroupKeys both rescale handle heights by the ratio of the two segments' value
 * differences, so a shape keeps its proportions on another segment or channel. The derived editors
 * plug in their redraws through the after...Pasted hooks, which run inside the same edit.
 */
#include "ui/curves/UICurveEditorBase.h"

#include "core/Context.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PList.h"
#include "model/params/SetParam.h"
#include "model/playback/PlaybackServices.h"
#include "ui/curves/ParamNotify.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/curves/UIParamHeader.h"
#include "ui/kit/PanelFrame.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/curves/CurveWidgets.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/props/ParamEdit.h"

#include <cfloat>
#include <cmath>

namespace Quorvel::UI {

using Data::GroupParam;
using Data::PKeyFrame;
using Data::SetParam;

namespace {
float GuardHeight(float h) {
    if (std::fabs(h) < 0.0001f) return h < 0.0f ? -0.0001f : 0.0001f;
    return h;
}

// Null when there is no set, no main list, an empty list, or a first entry that is not a
// GroupParam, so callers need only one check.
GroupParam* FirstPoint(const SetParam* set) {
    Data::PList* main = set ? set->GetMainParams() : nullptr;
    if (!main || main->List.empty()) return nullptr;
    return dynamic_cast<GroupParam*>(main->List.front().get());
}
} // namespace

bool UICurveEditorBase::IsOpen() const { return Owner() && Owner()->ActiveInHierarchy(); }

void UICurveEditorBase::RefreshText() {
    if (header_) header_->RefreshText();
}

// Returns a copy of the list, but the pointers in it are shared, so edits through them reach the
// real keys. A group gives the channel at paramIndex_, a point set gives that channel of its first
// point, and an index out of range gives an empty list. A set without a first point falls back to
// its own KeyFrames.
std::vector<UICurveEditorBase::KeyPtr> UICurveEditorBase::EditedKeys() const {
    if (!param_) return {};
    if (auto* g = dynamic_cast<GroupParam*>(param_.get())) {
        if (paramIndex_ < 0 || paramIndex_ >= static_cast<int>(g->Params.size())) return {};
        return g->Params[static_cast<size_t>(paramIndex_)]->KeyFrames;
    }
    if (auto* s = dynamic_cast<SetParam*>(param_.get())) {
        if (GroupParam* first = FirstPoint(s)) {
            if (paramIndex_ >= 0 && paramIndex_ < static_cast<int>(first->Params.size()))
                return first->Params[static_cast<size_t>(paramIndex_)]->KeyFrames;
            return {};
        }
    }
    return param_->KeyFrames;
}

// cur_ and next_ are cleared first, so they stay null when the time lies outside the keys. Only
// the start key is compared with last_; a new end key alone updates next_ but returns false.
bool UICurveEditorBase::GetCurrentKeys(bool playing) {
    cur_.reset();
    next_.reset();
    if (!param_) return true;
    const Logic::NodeBase* node = param_->Node();
    float t = node ? node->GetLocalTimeP() : 0.0f;
    if (playing && node && node->GetTimeLineDuration() > 0.0f) t = node->GetCurTime() / node->GetTimeLineDuration();
    const std::vector<KeyPtr> keys = EditedKeys();
    if (keys.size() < 2) return true;
    for (size_t k = 0; k + 1 < keys.size(); ++k) {
        // The first match wins, so a time exactly on an inner key belongs to the segment ending
        // there: with keys at 0, 0.5 and 1, t = 0.5 picks 0..0.5. The 0.001 margin lets a time
        // just before the first key still find the first segment.
        if (keys[k]->X() - 0.001f <= t && t <= keys[k + 1]->X()) {
            cur_ = keys[k];
            next_ = keys[k + 1];
            break;
        }
    }
    if (cur_ == last_) return false;
    last_ = cur_;
    return true;
}

void UICurveEditorBase::PasteCurve(const KeyPtr& cur, const KeyPtr& next) {
    const auto& ctx = OpenProject::Current().Context;
    if (!cur || !next || !ctx || !ctx->ClippedCurveCur || !ctx->ClippedCurveNext) return;
    // Copies first: the clipboard may hold the very keys being pasted onto.
    const PKeyFrame src0 = *ctx->ClippedCurveCur;
    const PKeyFrame src1 = *ctx->ClippedCurveNext;
    const float h = GuardHeight(src1.Y() - src0.Y());
    cur->Handle = src0.Handle;
    cur->Interpolation = src0.Interpolation;
    cur->Ease = src0.Ease;
    next->Handle = src1.Handle;
    next->Interpolation = src1.Interpolation;
    const float H = GuardHeight(next->Y() - cur->Y());
    // Handle heights scale with the value difference: a CP0.y of -0.5 from a segment 2 high
    // becomes -1 on a segment 4 high. Pasting a rising shape onto a falling segment flips the sign
    // as well.
    next->CP0 = {src1.CP0.x, src1.CP0.y / h * H};
    cur->CP1 = {src0.CP1.x, src0.CP1.y / h * H};
    cur->CP2 = src0.CP2;
    cur->lastPosTime_ = FLT_MAX;
    next->lastPosTime_ = FLT_MAX;
    // For a point set the handles keep the x offsets of the source; just the heights are fitted.
    if (dynamic_cast<SetParam*>(param_.get())) return;
    const float w = src1.X() - src0.X();
    const float W = next->X() - cur->X();
    // Fits the widths too: CP1.x of 0.1 from a segment 0.2 wide becomes 0.2 on one 0.4 wide. If
    // either segment is no wider than 0.001 the copied x stays, which avoids dividing by almost
    // nothing.
    if (w > 0.001f && W > 0.001f) {
        next->CP0.x = W * src1.CP0.x / w;
        cur->CP1.x = W * src0.CP1.x / w;
    }
}

void UICurveEditorBase::SynGroupKeys(const KeyPtr& cur, const KeyPtr& next) {
    GroupParam* g = dynamic_cast<GroupParam*>(param_.get());
    auto* set = dynamic_cast<SetParam*>(param_.get());
    if (set) {
        g = FirstPoint(set);
        // A point set is edited as linked, so the flag is forced on and the Sync test below lets
        // it through.
        if (g) g->Sync = true;
    }
    if (!g || !cur || !next || !g->Sync) return;
    if (paramIndex_ < 0 || paramIndex_ >= static_cast<int>(g->Params.size())) return;
    const auto& own = g->Params[static_cast<size_t>(paramIndex_)]->KeyFrames;
    // Keys are matched by identity in the edited channel, and their positions are then used as
    // indexes into the other channels. Nothing is copied unless both are found.
    int i0 = -1, i1 = -1;
    for (size_t i = 0; i < own.size(); ++i) {
        if (own[i] == cur) i0 = static_cast<int>(i);
        if (own[i] == next) i1 = static_cast<int>(i);
    }
    if (i0 < 0 || i1 < 0) return;
    const float h = GuardHeight(next->Y() - cur->Y());
    auto copyTo = [&](Data::AnimParam& channel) {
        auto& k = channel.KeyFrames;
        if (static_cast<int>(k.size()) <= std::max(i0, i1)) return;
        PKeyFrame& a = *k[static_cast<size_t>(i0)];
        PKeyFrame& b = *k[static_cast<size_t>(i1)];
        a.Handle = cur->Handle;
        a.Interpolation = cur->Interpolation;
        a.Ease = cur->Ease;
        b.Handle = next->Handle;
        // H needs no guard because it is only multiplied: a channel with equal values gets handle
        // heights of 0.
        const float H = b.Y() - a.Y();
        b.CP0 = {next->CP0.x, next->CP0.y / h * H};
        a.CP1 = {cur->CP1.x, cur->CP1.y / h * H};
        a.CP2 = cur->CP2;
    };
    for (size_t c = 0; c < g->Params.size(); ++c)
        if (static_cast<int>(c) != paramIndex_) copyTo(*g->Params[c]);
    if (!set) return;
    Data::PList* main = set->GetMainParams();
    // Starts at 1 because the loop above already covered the first point. Here the channel at
    // paramIndex_ is written too, since these points were not the source.
    for (size_t p = 1; main && p < main->List.size(); ++p)
        if (auto* point = dynamic_cast<GroupParam*>(main->List[p].get()))
            for (auto& channel : point->Params) copyTo(*channel);
}

// Needs param_ to be set, as its path is read for the status. The stored owner is what the menu
// later uses to switch modes.
void UICurveEditorBase::BuildHeader(UIParamEditor* owner, const char* editorKey) {
    owner_ = owner;
    header_ = UIParamHeader::Replace(header_, param_, Parent, owner, true);
    EditorEvents::Get().StatusShowsParam.Invoke(param_->Path(), Extension::LocString(editorKey));
}

void UICurveEditorBase::Edit(const std::function<void()>& change) {
    if (!param_) return;
    ParamEdit::Apply(param_, change);
    // The handles over the preview show the value the new shape gives at the play head.
    Logic::PlaybackServices::Get().RefreshTool(-1.0f);
}

void UICurveEditorBase::RaiseKeyChanged() {
    if (param_) NotifyKeyChanged(*param_);
}

void UICurveEditorBase::OpenCurveMenu(Engine::SceneObject* icon, const std::string& switchKey, ECurveEditorMode other) {
    if (!icon) return;
    UIPopMenu* menu = UIPopMenu::Open(PanelFrame::PopupLayer(Owner()));
    if (!menu) return;
    const auto& ctx = OpenProject::Current().Context;
    const bool segment = cur_ && next_;
    const bool clip = ctx && ctx->ClippedCurveCur && ctx->ClippedCurveNext;
    UIPopMenuList entries{
        {Extension::LocString(switchKey), "",
         [this, other] {
             // Owner and parameter are copied to locals before Deactivate, and the new mode is
             // stored before the owner is asked for its curve editor, which then takes over the
             // same parameter.
             UIParamEditor* owner = owner_;
             const ParamPtr param = param_;
             Deactivate();
             PlayerConfig::SetCurveEditorMode(other);
             if (owner && owner->CurveEditor()) owner->CurveEditor()->Activate(param, owner);
         }},
        {Extension::LocString("_copy_curve"), "",
         [this] {
             if (auto& c = OpenProject::Current().Context; c && cur_ && next_) {
                 // The clipboard shares the keys instead of copying their values, so a later
                 // change to them changes what is pasted.
                 c->ClippedCurveCur = cur_;
                 c->ClippedCurveNext = next_;
             }
         }},
        {Extension::LocString("_paste_curve"), "",
         [this] {
             if (!cur_ || !next_) return;
             Edit([&] {
                 PasteCurve(cur_, next_);
                 afterCurvePasted();
                 RaiseKeyChanged();
             });
         }},
        {Extension::LocString("_paste_curve_to_all"), "",
         [this] {
             // One Edit around the loop makes the whole paste a single undo step. An inner key is
             // written twice, first as the end of one pair and then as the start of the next, so
             // it ends with the start key's Handle but keeps the CP0 of the first write.
             Edit([&] {
                 const auto keys = EditedKeys();
                 for (size_t i = 0; i + 1 < keys.size(); ++i) {
                     PasteCurve(keys[i], keys[i + 1]);
                     SynGroupKeys(keys[i], keys[i + 1]);
                     afterPairPasted();
                 }
                 afterCurvesPasted();
             });
         }},
    };
    // The indexes follow the order of the entries above: 1 copies, 2 pastes, 3 pastes to all.
    // Moving an entry means changing them here.
    entries[1].Disabled = !segment;
    entries[2].Disabled = entries[3].Disabled = !segment || !clip;
    const auto r = Engine::UI::RectOf(icon)->WorldRect();
    menu->Activate(r.Center(), r, icon->GetComponent<Engine::UI::Image>(), entries);
}

} // namespace Quorvel::UI
