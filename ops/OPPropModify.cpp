#include "ops/OPPropModify.h"

#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/NData.h"
#include "ops/EditorHooks.h"

namespace Quorvel::Ops {

OPPropModify::OPPropModify(std::shared_ptr<Data::NData> prop)
    : _prop(std::move(prop)), _before(_prop ? _prop->Clone() : nullptr) {}

std::string OPPropModify::Info() const { return _prop ? _prop->GetTypeInfo().ShortName() : ""; }

void OPPropModify::SaveModified() { _after = _prop ? _prop->Clone() : nullptr; }

void OPPropModify::Refresh() {
    auto& hooks = EditorHooks::Get();
    hooks.ClearFrameCache();
    if (_prop)
        if (auto* node = dynamic_cast<Logic::Node*>(_prop->Node)) node->Draw(-1, true);
    hooks.ResetUI(OpenProject::Current().Context, false);
}

bool OPPropModify::Update() {
    Refresh();
    return true;
}

void OPPropModify::Apply(const Data::NData& copy) {
    if (!_prop) return;
    copy.AssignTo(*_prop);
    for (const auto& p : _prop->GetAllParams())
        if (p)
            for (const auto& cb : p->OnValueChanged)
                if (cb && *cb) (*cb)(p->Name, Data::EDataChange::Set);
}

bool OPPropModify::UpdateUndo() {
    if (!_after) SaveModified();
    if (_before) Apply(*_before);
    return true;
}

bool OPPropModify::UpdateRedo() {
    if (_after) Apply(*_after);
    return true;
}

} // namespace Quorvel::Ops
