#include "mini/MINIParamFloat.h"

#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"

namespace Quorvel::MINI {

using namespace Quorvel::Data;

namespace {
std::vector<MINIParamFloat::FloatPtr> Components(const BaseParam& p) {
    std::vector<MINIParamFloat::FloatPtr> out;
    if (auto* g = dynamic_cast<const GroupParam*>(&p))
        for (const auto& c : g->Params) out.push_back(std::dynamic_pointer_cast<PFloat>(c));
    return out;
}
} // namespace

std::shared_ptr<MINIParamFloat> MINIParamFloat::FromResult(const ParamResult& r) {
    auto m = std::make_shared<MINIParamFloat>();
    if (r.Params.empty()) return m;
    const auto& first = r.Params.front();
    m->Name = first->GetMININame();
    if (auto f = std::dynamic_pointer_cast<PFloat>(first)) {
        m->FloatParams.push_back(f);
        auto& followers = m->SyncedParams[f.get()];
        for (size_t i = 1; i < r.Params.size(); ++i)
            if (auto g = std::dynamic_pointer_cast<PFloat>(r.Params[i])) followers.push_back(g);
        return m;
    }
    const auto comps = Components(*first);
    for (size_t c = 0; c < comps.size(); ++c) {
        if (!comps[c] || !comps[c]->HasMINI(EMINIFlags::Param)) continue;
        m->FloatParams.push_back(comps[c]);
        auto& followers = m->SyncedParams[comps[c].get()];
        for (size_t i = 1; i < r.Params.size(); ++i) {
            const auto other = Components(*r.Params[i]);
            if (c < other.size() && other[c]) followers.push_back(other[c]);
        }
    }
    return m;
}

std::shared_ptr<MINIParamFloat> MINIParamFloat::Of(std::vector<FloatPtr> floats, std::string name) {
    auto m = std::make_shared<MINIParamFloat>();
    m->FloatParams = std::move(floats);
    m->Name = std::move(name);
    return m;
}

void MINIParamFloat::Init() {
    for (const auto& f : FloatParams) {
        if (!f) continue;
        f->OriMINIValue = f->Value;
        for (const auto& g : SyncedParams[f.get()]) g->OriMINIValue = g->Value;
    }
}

void MINIParamFloat::Update(float v, int id) {
    if (id < 0 || id >= static_cast<int>(FloatParams.size()) || !FloatParams[id]) return;
    FloatParams[id]->Set(v, true);
    // The followers move here too: the set reaches the screen's open control only while this is
    // it, and moving them again from their starting values changes nothing.
    OnSetParam(*FloatParams[id]);
    // The project drawn again at its current time.
    if (const auto& root = OpenProject::Current().Root) root->Draw(-1.0f, false);
}

void MINIParamFloat::OnSetParam(BaseParam& bp) {
    if (dynamic_cast<PVector2*>(&bp) || dynamic_cast<PVector3*>(&bp)) {
        for (const auto& c : Components(bp))
            if (c) OnSetFloat(*c);
    } else if (auto* f = dynamic_cast<PFloat*>(&bp)) {
        OnSetFloat(*f);
    }
}

void MINIParamFloat::OnSetFloat(PFloat& f) {
    const float d = f.Value - f.OriMINIValue;
    auto own = SyncedParams.find(&f);
    if (own != SyncedParams.end())
        for (const auto& g : own->second) g->Set(g->OriMINIValue + d, false);
    for (const auto& leader : FloatParams) {
        if (!leader || leader.get() == &f) continue;
        const auto& followers = SyncedParams[leader.get()];
        for (const auto& g : followers)
            if (g.get() == &f) {
                leader->Set(leader->OriMINIValue + d, false);
                break;
            }
    }
}

std::string MINIParamFloat::GetName(int id) const {
    if (id < 0 || id >= static_cast<int>(FloatParams.size()) || !FloatParams[id]) return Name;
    return FloatParams[id]->GetMININame();
}

std::shared_ptr<BaseParam> MINIParamFloat::GetUIParam() const {
    if (FloatParams.empty()) return nullptr;
    const auto& first = FloatParams.front();
    if (first->HasMINI(EMINIFlags::UI)) return first;
    auto it = SyncedParams.find(first.get());
    if (it != SyncedParams.end())
        for (const auto& g : it->second)
            if (g->HasMINI(EMINIFlags::UI)) return g;
    return first;
}

} // namespace Quorvel::MINI
