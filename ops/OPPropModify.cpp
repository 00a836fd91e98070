/*
 * Undoes and redoes a prop edit by writing a saved clone back into the live prop, which stays the
 * same object throughout. The first clone is taken on construction, so the operation has to be
 * made before the edit; the second comes from SaveModified. Update only refreshes the display,
 * since the edit has already happened by then.
 */
#include "ops/OPPropModify.h"

#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/NData.h"
#include "model/playback/Playback.h"
#include "ops/EditorHooks.h"

namespace Quorvel::Ops {

OPPropModify::OPPropModify(std::shared_ptr<Data::NData> prop)
    : prop_(std::move(prop)), before_(prop_ ? prop_->Clone() : nullptr) {}

std::string OPPropModify::Info() const { return prop_ ? prop_->GetTypeInfo().ShortName() : ""; }

void OPPropModify::SaveModified() {
    after_ = prop_ ? prop_->Clone() : nullptr;
    KeepContextAfter();
}

void OPPropModify::Refresh() {
    auto& hooks = EditorHooks::Get();
    Logic::Playback::ClearFrameCache();
    if (prop_)
        if (auto* node = prop_->Layer()) node->Draw(-1, true);
    hooks.ResetUI(OpenProject::Current().Context, false);
}

bool OPPropModify::Update() {
    Refresh();
    return true;
}

// The callbacks run only after the whole prop is assigned, so none of them sees a mix of old and
// restored parameters.
void OPPropModify::Apply(const Data::NData& copy) {
    if (!prop_) return;
    copy.AssignTo(*prop_);
    for (const auto& p : prop_->GetAllParams())
        if (p)
            for (const auto& cb : p->OnValueChanged)
                if (cb && *cb) (*cb)(p->Name, Data::EDataChange::Set);
}

bool OPPropModify::UpdateUndo() {
    // Must come before Apply overwrites the live prop, or an edit undone before it was closed
    // could not be redone.
    if (!after_) SaveModified();
    if (before_) Apply(*before_);
    return true;
}

bool OPPropModify::UpdateRedo() {
    if (after_) Apply(*after_);
    return true;
}

} // namespace Quorvel::Ops
