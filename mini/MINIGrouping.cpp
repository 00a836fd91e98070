#include "mini/MINIGrouping.h"

#include <algorithm>
#include <typeindex>

#include "engine/log/Log.h"
#include "mini/MINIUtils.h"
#include "model/nodes/media/NodeMedia.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PText.h"
#include "model/params/ParamServices.h"
#include "props/colour/DataColorGrading.h"

namespace Quorvel::MINI {

using namespace Quorvel::Data;

namespace {

// Groups `params` by `key`, keys in order of first appearance, inputs in order inside a key.
template <class R, class Key>
std::vector<R> GroupBy(const ParamList& params, Key key) {
    std::vector<R> out;
    for (const auto& p : params) {
        const std::string k = key(*p);
        auto it = std::find_if(out.begin(), out.end(), [&](const R& r) { return r.first == k; });
        if (it == out.end()) {
            out.push_back({k, {}});
            it = out.end() - 1;
        }
        it->second.push_back(p);
    }
    return out;
}

template <class T>
std::shared_ptr<T> SharedLayer(const BaseParam& p) {
    auto* n = p.Layer();
    return n ? std::dynamic_pointer_cast<T>(n->shared_from_this()) : nullptr;
}

void AppendAll(std::vector<ParamResult>& out, const std::vector<SyncResult>& syncs) {
    for (const auto& s : syncs) {
        auto r = MINIGrouping::ToParamResult(s);
        out.insert(out.end(), r.begin(), r.end());
    }
}

} // namespace

std::vector<GroupResult> MINIGrouping::ByGroup(const ParamList& params) {
    std::vector<GroupResult> out;
    for (auto& [k, v] :
         GroupBy<std::pair<std::string, ParamList>>(params, [](const BaseParam& p) { return p.GetMINIGroup(); }))
        out.push_back({k, v});
    return out;
}

std::vector<SyncResult> MINIGrouping::ByName(const ParamList& params) {
    std::vector<SyncResult> out;
    for (auto& [k, v] :
         GroupBy<std::pair<std::string, ParamList>>(params, [](const BaseParam& p) { return p.GetMININame(); }))
        out.push_back({k, v});
    return out;
}

std::vector<ParamResult> MINIGrouping::TopLevel(const ParamList& exposed) {
    std::vector<ParamResult> out;
    const auto groups = ByGroup(exposed);
    auto none = std::find_if(groups.begin(), groups.end(), [](const GroupResult& g) { return g.Group == "None"; });
    if (none != groups.end()) {
        ParamList sorted = none->Params;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a->MINIOrder < b->MINIOrder; });
        AppendAll(out, ByName(sorted));
    }
    for (const auto& g : groups) {
        if (g.Group == "None") continue;
        ParamResult r;
        r.Name = g.Group;
        r.Group = std::make_shared<GroupResult>(g);
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<ParamResult> MINIGrouping::GroupLevel(const GroupResult& group) {
    std::vector<ParamResult> out;
    AppendAll(out, ByName(group.Params));
    return out;
}

std::vector<ParamResult> MINIGrouping::ToParamResult(const SyncResult& sync) {
    std::vector<ParamResult> results;
    for (auto& [k, v] : GroupBy<std::pair<std::string, ParamList>>(sync.Params, [](const BaseParam& p) {
             return std::string(typeid(p).name());
         })) {
        ParamResult r;
        r.Name = sync.SyncName;
        r.Params = v;
        results.push_back(std::move(r));
    }
    std::vector<ParamResult> extras;
    std::vector<bool> removed(results.size(), false);
    bool stretch = false, blur = false;
    auto& loc = ParamServices::Get();
    for (size_t i = results.size(); i-- > 0;) {
        const auto& p = results[i].Params.front();
        if (MINIUtils::CheckCompatibility(*p) != EMINICHECK::Supported) removed[i] = true;
        if (p->HasMINI(EMINIFlags::Stretch) && !stretch) {
            if (auto media = SharedLayer<Logic::NodeMedia>(*p)) {
                ParamResult e;
                e.Name = loc.LocString("_stretch");
                e.TimeLineMedia = media;
                extras.push_back(std::move(e));
            }
            if (!p->HasMINI(EMINIFlags::Param)) removed[i] = true;
            stretch = true;
        }
        auto video = SharedLayer<Logic::NodeMediaVideo>(*p);
        if (video && !blur && video->TimeInterp == Logic::NodeMediaVideo::ETimeInterpolation::OpticalFlow &&
            video->OFUsage == Logic::EOpticalFlowUsage::MotionBlur) {
            for (const char* name : {"_length", "_dispersion"}) {
                ParamResult e;
                e.Name = name;
                e.MotionBlurMedia = video;
                extras.push_back(std::move(e));
            }
            if (!p->HasMINI(EMINIFlags::Param)) removed[i] = true;
            blur = true;
        }
        auto* choice = dynamic_cast<PEnum*>(p.get());
        if (choice && choice->Name == "_editor" && dynamic_cast<DataColorGrading*>(choice->Prop)) {
            removed[i] = true;
            const auto& options = choice->Enums ? *choice->Enums : std::vector<std::string>{};
            for (size_t j = 0; j < options.size(); ++j) {
                auto view = std::static_pointer_cast<PEnum>(choice->Clone());
                view->Prop = choice->Prop;
                view->Value = static_cast<float>(j);
                auto data = choice->Prop->Clone();
                data->Params["_editor"] = view;
                view->DummyEditorData = data;
                ParamResult e;
                e.Name = loc.LocString(options[j]);
                e.Params = {view};
                extras.push_back(std::move(e));
            }
        }
    }
    std::vector<ParamResult> out;
    for (size_t i = 0; i < results.size(); ++i)
        if (!removed[i]) out.push_back(std::move(results[i]));
    for (auto& e : extras) out.push_back(std::move(e));
    return out;
}

EControl MINIGrouping::Choose(const ParamResult& r) {
    if (r.Group) return EControl::Group;
    if (r.TimeLineMedia) return EControl::Timeline;
    if (r.MotionBlurMedia) return EControl::Slider;
    if (r.Params.empty()) return EControl::Empty;
    const BaseParam& p = *r.Params.front();
    if (MINIUtils::CheckGetEditor(p).Has) return EControl::Editor;
    if (!p.HasMINI(EMINIFlags::Param)) return EControl::Empty;
    if (dynamic_cast<const PVector2*>(&p) || dynamic_cast<const PVector3*>(&p)) {
        for (const auto& c : static_cast<const GroupParam&>(p).Params)
            if (c && c->HasMINI(EMINIFlags::Param)) return EControl::Float;
        Engine::Log::Info("empty mini paramater:" + p.Name);
        return EControl::Empty;
    }
    if (dynamic_cast<const PFloat*>(&p)) return EControl::Float;
    if (dynamic_cast<const PColor*>(&p)) return EControl::Color;
    if (dynamic_cast<const PText*>(&p)) return EControl::Text;
    if (dynamic_cast<const PBool*>(&p)) return EControl::Bool;
    if (dynamic_cast<const PEnum*>(&p)) return EControl::Enum;
    return EControl::Empty;
}

} // namespace Quorvel::MINI
