#include "ops/OPParamModify.h"

#include "model/params/BaseParam.h"
#include "engine/serial/Serializer.h"
#include "ops/EditorHooks.h"

#include <algorithm>

namespace Quorvel::Ops {

namespace {
// The edited parameters and, after them, what their change callbacks write: applied in this
// order, a restored parameter's callback runs first and its companions' own values win.
OPParamModify::ParamList WithCompanions(OPParamModify::ParamList params) {
    const size_t edited = params.size();
    for (size_t i = 0; i < edited; ++i) {
        if (!params[i]) continue;
        for (const auto& weak : params[i]->UndoCompanions)
            if (auto c = weak.lock(); c && std::find(params.begin(), params.end(), c) == params.end())
                params.push_back(std::move(c));
    }
    return params;
}
} // namespace

OPParamModify::OPParamModify(ParamList params)
    : params_(WithCompanions(std::move(params))), before_(Snapshot(params_)) {}

std::string OPParamModify::Info() const {
    std::string s;
    for (const auto& p : params_)
        if (p) s += (s.empty() ? "" : ",") + p->Name;
    return s;
}

OPParamModify::ParamList OPParamModify::Snapshot(const ParamList& params) {
    ParamList copies;
    copies.reserve(params.size());
    for (const auto& p : params) copies.push_back(p ? p->Clone() : nullptr);
    return copies;
}

void OPParamModify::SaveModified() {
    after_ = Snapshot(params_);
    KeepContextAfter();
}

bool OPParamModify::Changed() const {
    const ParamList now = after_.empty() ? Snapshot(params_) : after_;
    if (now.size() != before_.size()) return true;
    for (size_t i = 0; i < now.size(); ++i) {
        if (!now[i] != !before_[i]) return true;
        // What a project file keeps of them: the same text is the same parameter.
        if (now[i] && Engine::Serial::Serialize(*now[i]) != Engine::Serial::Serialize(*before_[i])) return true;
    }
    return false;
}

void OPParamModify::Apply(const ParamList& copies) {
    for (size_t i = 0; i < params_.size() && i < copies.size(); ++i) {
        const auto& live = params_[i];
        if (!live || !copies[i]) continue;
        copies[i]->AssignTo(*live);
        // A structural list edit renumbers its members ("point0", "point1", ...): undo names them back.
        live->Name = copies[i]->Name;
        for (const auto& cb : live->OnValueChanged)
            if (cb && *cb) (*cb)(live->Name, Data::EDataChange::Set);
        if (live->OnUndoRedo) live->OnUndoRedo();
    }
}

void OPParamModify::AfterRefresh(EOPMode mode) {
    if (mode != EOPMode::Do) EditorHooks::Get().HighlightParams(params_);
}

bool OPParamModify::UpdateUndo() {
    // An undo before the edit was closed keeps what the edit had reached, for the redo.
    if (after_.empty()) SaveModified();
    Apply(before_);
    return true;
}

bool OPParamModify::UpdateRedo() {
    Apply(after_);
    return true;
}

} // namespace Quorvel::Ops
