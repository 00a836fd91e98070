#include "ops/DataUpdater.h"

#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/BaseParam.h"
#include "model/params/NData.h"
#include "ops/EditorHooks.h"
#include "ops/OPManager.h"
#include "ops/OPPaint.h"
#include "ops/OPParamModify.h"
#include "ops/OPPropModify.h"
#include "ops/OPTimeLineModify.h"

namespace Quorvel::Ops {

namespace {
EUIState CurrentState() { return OpenProject::Current().Context ? OpenProject::Current().Context->UIState() : EUIState::Prop; }

// Saber props manage their own change notifications.
bool IsSaberProp(const Data::NData& prop) { return prop.GetTypeInfo().ShortName() == "DataSaber"; }
} // namespace

DataUpdater& DataUpdater::Main() {
    static DataUpdater updater;
    return updater;
}

DataUpdater::DataUpdater() : _manager(OPManager::Main()) {}
DataUpdater::DataUpdater(OPManager& manager) : _manager(manager) {}

void DataUpdater::StopIfPlaying() {
    auto& hooks = EditorHooks::Get();
    if (hooks.IsPlaying()) hooks.StopPlaying();
}

void DataUpdater::BeginParam(const ParamPtr& param, bool stopPlay) { BeginParam(ParamList{param}, stopPlay); }

void DataUpdater::BeginParam(const ParamList& params, bool stopPlay) {
    _params = params;
    _paramOp.reset();
    if (stopPlay) StopIfPlaying();
    if (CurrentState() == EUIState::Export) return;
    _paramOp = std::make_shared<OPParamModify>(params);
    _manager.Enqueue(_paramOp);
}

void DataUpdater::UpdateParam(const Modifier& modifier, bool) {
    if (modifier) modifier();
    if (_params.empty() || !_params.front()) return;
    const auto& first = _params.front();
    auto* node = dynamic_cast<Logic::Node*>(first->Node());
    if (!node) return;
    const bool rootConstant = node->Type == Logic::ENode::Root && dynamic_cast<Data::ConstParam*>(first.get());
    if (!rootConstant) node->Draw(-1, true);
}

void DataUpdater::EndParam(bool clear) {
    if (_paramOp) _paramOp->SaveModified();
    _paramOp.reset();
    auto& hooks = EditorHooks::Get();
    if (clear) hooks.ClearFrameCache();
    const EUIState s = CurrentState();
    const bool batch = OpenProject::Current().Context && OpenProject::Current().Context->IsBatchExporting();
    if (s != EUIState::MINI && s != EUIState::TP && !batch) hooks.RefreshText();
}

void DataUpdater::UpdateParamImmediately(const ParamPtr& param, const Modifier& modifier, bool rerender, bool clear) {
    UpdateParamImmediately(ParamList{param}, modifier, rerender, clear);
}

void DataUpdater::UpdateParamImmediately(const ParamList& params, const Modifier& modifier, bool, bool clear) {
    BeginParam(params, clear);
    UpdateParam(modifier, false);
    EndParam(clear);
}

void DataUpdater::BeginTime(const NodePtr& node, bool includeKeyFrame) {
    StopIfPlaying();
    _timeOp = std::make_shared<OPTimeLineModify>(node, includeKeyFrame);
    _manager.Enqueue(_timeOp);
}

void DataUpdater::UpdateTime(const Modifier& modifier) {
    if (modifier) modifier();
}

void DataUpdater::EndTime() {
    if (_timeOp) _timeOp->SaveModified();
    _timeOp.reset();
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

void DataUpdater::UpdateProp(bool modifyParam, const std::shared_ptr<Data::NData>& prop, const Modifier& modifier,
                             bool) {
    if (!prop) return;
    auto op = std::make_shared<OPPropModify>(prop);
    _manager.Enqueue(op);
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
    _paintOp = std::make_shared<OPPaint>(paint, "OPPaint");
    _manager.Enqueue(_paintOp);
}

void DataUpdater::EndPaint() {
    if (_paintOp) _paintOp->SaveModified();
    _paintOp.reset();
}

void DataUpdater::BeginPainter(const std::shared_ptr<Data::NData>& painter) {
    StopIfPlaying();
    if (!painter) return;
    _paintOp = std::make_shared<OPPaint>(painter, "OPPainter");
    _manager.Enqueue(_paintOp);
}

void DataUpdater::EndPainter() { EndPaint(); }

} // namespace Quorvel::Ops
