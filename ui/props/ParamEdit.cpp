/*
 * Routes a control's edits to the main DataUpdater, either as a drag held open from Begin to End
 * or as one immediate change. Begin keeps the dragged parameter and its expression flag in members
 * that End reads back, so one object carries one drag at a time. Step and Once refresh the display
 * afterwards; the static calls use no members.
 */
#include "ui/props/ParamEdit.h"

#include "model/nodes/Node.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/playback/PlaybackServices.h"
#include "ops/DataUpdater.h"
#include "ui/props/UIParamItem.h"
#include "ui/timeline/UIKeyMarks.h"

namespace Quorvel::UI {

void ParamEdit::Begin(const ParamList& params, const ParamPtr& dragged, UIParamItem* row) {
    dragged_ = dragged;
    open_ = true;
    if (auto* anim = dynamic_cast<Data::AnimParam*>(dragged.get())) {
        // The value follows the pointer, not the expression, until the drag ends.
        expressionWas_ = anim->ExpressionEnabled;
        anim->ExpressionEnabled = false;
        anim->UpdateCurValue();
        if (auto* node = anim->Layer()) node->ResetTimeData(-1);
        ExpandWhenKeyed(row, anim);
        if (anim->Group && !anim->Nested) anim->Group->UpdateCurValue();
    } else if (dragged && dragged->Group) {
        dragged->Group->UpdateCurValue();
    }
    Ops::DataUpdater::Main().BeginParam(params, true);
}

void ParamEdit::Step(const Change& change) {
    Ops::DataUpdater::Main().UpdateParam(change);
    refresh();
}

void ParamEdit::End() {
    // A second End, or one without a Begin, stops here, so a flag left from an earlier drag is not
    // written back.
    if (!open_) return;
    open_ = false;
    // Restored before EndParam, so whatever closing the step triggers already sees the parameter's
    // own expression setting.
    if (auto* anim = dynamic_cast<Data::AnimParam*>(dragged_.get())) anim->ExpressionEnabled = expressionWas_;
    dragged_.reset();
    Ops::DataUpdater::Main().EndParam(true);
    if (shows_.keyMarks) UIKeyMarks::ResetTimeBar();
}

void ParamEdit::Once(const ParamList& params, const Change& change) {
    Apply(params, change);
    refresh();
    if (shows_.keyMarks) UIKeyMarks::ResetTimeBar();
}

void ParamEdit::Apply(const ParamList& params, const Change& change) {
    Ops::DataUpdater::Main().UpdateParamImmediately(params, change, true);
}

void ParamEdit::WhilePlaying(const ParamList& params, const Change& change) {
    // The false is the only difference from Apply.
    Ops::DataUpdater::Main().UpdateParamImmediately(params, change, false);
}

void ParamEdit::ExpandWhenKeyed(UIParamItem* row, Data::BaseParam* param) {
    auto* anim = dynamic_cast<Data::AnimParam*>(param);
    if (!anim || !row) return;
    // A component of a vector is keyed through its vector, whose row this is.
    auto* keyed = anim->Group ? static_cast<Data::AnimParam*>(anim->Group) : anim;
    if (!row->Expanded() && !keyed->GetKeyFrames(false).empty()) row->Expand(true);
}

void ParamEdit::refresh() {
    if (shows_.tool) Logic::PlaybackServices::Get().RefreshTool(-1.0f);
    // A default-built ParamEdit has an empty row callback, and calling an empty std::function
    // throws, hence the test.
    if (shows_.row) shows_.row();
}

} // namespace Quorvel::UI
