#include "ops/DataUpdater.h"

#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/BaseParam.h"
#include "model/params/NData.h"
#include "model/playback/Playback.h"
#include "ops/EditorHooks.h"
#include "ops/OPManager.h"
#include "ops/OPPaint.h"
#include "ops/OPParamModify.h"
#include "ops/OPPropModify.h"
#include "ops/OPTimeLineModify.h"

#include <algorithm>

namespace Quorvel::Ops {

namespace {
EUIState CurrentState() {
    return OpenProject::Current().Context ? OpenProject::Current().Context->UIState() : EUIState::Prop;
}

// Saber props manage their own change notifications.
bool IsSaberProp(const Data::NData& prop) { return prop.GetTypeInfo().ShortName() == "DataSaber"; }
} // namespace

DataUpdater& DataUpdater::Main() {
    static DataUpdater updater;
    return updater;
}

DataUpdater::DataUpdater() : manager_(OPManager::Main()) {}
DataUpdater::DataUpdater(OPManager& manager) : manager_(manager) {}

void DataUpdater::StopIfPlaying() { Logic::Playback::StopPlaying(); }

void DataUpdater::BeginParam(const ParamPtr& param, bool stopPlay) { BeginParam(ParamList{param}, stopPlay); }

void DataUpdater::BeginParam(const ParamList& params, bool stopPlay) {
    params_ = params;
    // What the edited parameters' handlers rewrite is recorded after them, so that an undo
    // restores it once the handlers have run again.
    for (const auto& p : params)
        if (p && p->Prop)
            for (auto& extra : p->Prop->EditedWith(*p))
                if (extra && std::find(params_.begin(), params_.end(), extra) == params_.end())
                    params_.push_back(extra);
    paramOp_.reset();
    if (stopPlay) StopIfPlaying();
    if (CurrentState() == EUIState::Export) return;
    paramOp_ = std::make_shared<OPParamModify>(params_);
    manager_.EnqueueOpen(paramOp_);
}

void DataUpdater::UpdateParam(const Modifier& modifier) {
    if (modifier) modifier();
    if (params_.empty() || !params_.front()) return;
    const auto& first = params_.front();
    auto* node = first->Layer();
    if (!node) return;
    const bool rootConstant = node->Type == Logic::ENode::Root && dynamic_cast<Data::ConstParam*>(first.get());
    if (rootConstant) return;
    for (const auto& pending : pendingDraws_)
        if (pending.lock().get() == node) return;
    pendingDraws_.push_back(node->weak_from_this());
}

void DataUpdater::DrawPending() {
    // Taken first: a draw may step the edits again.
    auto pending = std::move(pendingDraws_);
    pendingDraws_.clear();
    for (const auto& weak : pending)
        if (auto node = weak.lock()) node->Draw(-1, true);
}

void DataUpdater::EndParam(bool clear) {
    bool recorded = false;
    if (paramOp_) {
        paramOp_->SaveModified();
        // A drag that ended where it began, or a value set to what it was, is no step to undo.
        recorded = paramOp_->Changed();
        manager_.Close(paramOp_, recorded);
    }
    paramOp_.reset();
    auto& hooks = EditorHooks::Get();
    if (clear) Logic::Playback::ClearFrameCache();
    const EUIState s = CurrentState();
    const bool batch = OpenProject::Current().Context && OpenProject::Current().Context->IsBatchExporting();
    // A recorded step re-shows the panels once it finishes; only an edit without one refreshes here.
    if (!recorded && s != EUIState::MINI && s != EUIState::TP && !batch) hooks.RefreshText();
}

void DataUpdater::UpdateParamImmediately(const ParamPtr& param, const Modifier& modifier, bool clear) {
    UpdateParamImmediately(ParamList{param}, modifier, clear);
}

void DataUpdater::UpdateParamImmediately(const ParamList& params, const Modifier& modifier, bool clear) {
    BeginParam(params, clear);
    UpdateParam(modifier);
    EndParam(clear);
}

void DataUpdater::BeginTime(const NodePtr& node, bool includeKeyFrame) {
    StopIfPlaying();
    timeOp_ = std::make_shared<OPTimeLineModify>(node, includeKeyFrame);
    manager_.EnqueueOpen(timeOp_);
}

void DataUpdater::UpdateTime(const Modifier& modifier) {
    if (modifier) modifier();
}

void DataUpdater::EndTime() {
    if (timeOp_) {
        timeOp_->SaveModified();
        // A drag that put everything back where it was is no step to undo.
        manager_.Close(timeOp_, timeOp_->Changed());
    }
    timeOp_.reset();
}

void DataUpdater::UpdateTimeImmediately(const NodePtr& node, const Modifier& modifier) {
    BeginTime(node, false);
    UpdateTime(modifier);
    EndTime();
}

void DataUpdater::BeginTrim(const NodePtr& node) {
    if (!node) return;
    // The enclosing groups' spans follow their children, so their keys are bracketed too and
    // keep their times when the spans change.
    node->BeginTrim();
    for (Logic::Node* p = node->Parent; p && p->Type != Logic::ENode::Root; p = p->Parent) p->BeginTrim();
}

void DataUpdater::EndTrim(const NodePtr& node) {
    if (!node) return;
    node->EndTrim();
    for (Logic::Node* p = node->Parent; p && p->Type != Logic::ENode::Root; p = p->Parent) p->EndTrim();
}

void DataUpdater::UpdateProp(bool modifyParam, const std::shared_ptr<Data::NData>& prop, const Modifier& modifier) {
    if (!prop) return;
    auto op = std::make_shared<OPPropModify>(prop);
    manager_.Enqueue(op);
    if (modifier) modifier();
    if (modifyParam && !IsSaberProp(*prop))
        for (const auto& p : prop->GetAllParams())
            if (p)
                for (const auto& cb : p->OnValueChanged)
                    if (cb && *cb) (*cb)(p->Name, Data::EDataChange::Set);
    op->SaveModified();
}

void DataUpdater::BeginPaint(const std::shared_ptr<Data::NData>& paint) {
    StopIfPlaying();
    if (!paint) return;
    paintOp_ = std::make_shared<OPPaint>(paint, "OPPaint");
    manager_.Enqueue(paintOp_);
}

void DataUpdater::EndPaint() {
    if (paintOp_) paintOp_->SaveModified();
    paintOp_.reset();
}

void DataUpdater::BeginPainter(const std::shared_ptr<Data::NData>& painter) {
    StopIfPlaying();
    if (!painter) return;
    paintOp_ = std::make_shared<OPPaint>(painter, "OPPainter");
    manager_.Enqueue(paintOp_);
}

void DataUpdater::EndPainter() { EndPaint(); }

} // namespace Quorvel::Ops
