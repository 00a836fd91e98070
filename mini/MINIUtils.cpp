/*
 * Decides which parameters a template offers for editing and how each is presented.
 * CheckCompatibility rules out keyed parameters and those of a time remap; IsExposed adds
 * visibility and the flags, and ExposedParams filters a whole tree with it. CheckGetEditor handles
 * parameters flagged for a panel and picks a label and an object to edit by the type of the owning
 * prop. SyncMarkerFile keeps a file on disk in step with whether the tree has a main layer.
 */
#include "mini/MINIUtils.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "media/props/DataAudio.h"
#include "model/nodes/Node.h"
#include "model/nodes/media/DataTimeRemap.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PEnum.h"
#include "model/params/ParamServices.h"
#include "props/colour/DataColorCurve.h"
#include "props/colour/DataColorGrading.h"
#include "props/colour/DataCustomLut.h"
#include "props/colour/DataHSLCurve.h"
#include "props/shapes/DataColorMask.h"
#include "props/shapes/DataInnerMask.h"
#include "vision/face/DataFaceDIY.h"

namespace Quorvel::MINI {

using namespace Quorvel::Data;
namespace fs = std::filesystem;

namespace {
// Null and parameters that cannot be animated both count as having no keys, because the cast then
// gives null.
bool HasKeys(const BaseParam* p) {
    auto* ap = dynamic_cast<const AnimParam*>(p);
    return ap && !ap->KeyFrames.empty();
}
// BaseParam holds its prop as a raw pointer, so the shared pointer is looked up by address in the
// owning layer's list. Null when the prop is null, has no layer or is not in that list.
std::shared_ptr<NData> PropPtr(NData* prop) {
    auto* node = prop ? dynamic_cast<Logic::Node*>(prop->Node) : nullptr;
    if (node && node->Props)
        for (const auto& p : *node->Props)
            if (p.get() == prop) return p;
    return nullptr;
}
template <class T>
bool Is(const NData* prop) {
    return dynamic_cast<const T*>(prop) != nullptr;
}
} // namespace

EMINICHECK MINIUtils::CheckCompatibility(const BaseParam& bp) {
    if (dynamic_cast<const PVector2*>(&bp) || dynamic_cast<const PVector3*>(&bp)) {
        // A vector is keyed through its components; its own list is not consulted.
        for (const auto& c : static_cast<const GroupParam&>(bp).Params)
            if (HasKeys(c.get())) return EMINICHECK::HasKeyFrame;
    } else if (HasKeys(&bp)) {
        return EMINICHECK::HasKeyFrame;
    }
    // Tested after the keys, so a keyed time remap parameter reports HasKeyFrame rather than
    // NotSupported.
    if (Is<DataTimeRemap>(bp.Prop)) return EMINICHECK::NotSupported;
    return EMINICHECK::Supported;
}

// Has stays false when the UI flag or the prop is absent, or when no prop type below matches. Data
// can still be null with Has true, if the layer does not list the prop.
EditorChoice MINIUtils::CheckGetEditor(const BaseParam& bp) {
    EditorChoice c;
    NData* prop = bp.Prop;
    if (!bp.HasMINI(EMINIFlags::UI) || !prop) return c;
    auto& loc = ParamServices::Get();
    auto self = [&](std::string label) {
        c.Has = true;
        c.Label = std::move(label);
        c.Data = PropPtr(prop);
        return c;
    };
    // Only the enum parameters of a grading prop open a panel. The button shows the current
    // choice, and the choice's own editor data, when set, takes the place of the prop.
    if (Is<DataColorGrading>(prop)) {
        auto* e = dynamic_cast<const PEnum*>(&bp);
        if (!e) return c;
        c.Has = true;
        c.Label = const_cast<PEnum*>(e)->GetEnumStr();
        c.Data = e->DummyEditorData ? e->DummyEditorData : PropPtr(prop);
        return c;
    }
    if (Is<DataCustomLut>(prop)) return self(loc.LocString("_filter"));
    // One panel serves the whole prop, so of all its parameters only the mode opens it.
    if (Is<DataHSLCurve>(prop)) return bp.Name == "_hslcurve_mode" ? self(bp.GetMININame()) : c;
    if (Is<DataColorMask>(prop) || Is<DataInnerMask>(prop)) {
        // Just these four mask parameters lead to the panel; the mask's others get no editor.
        for (const char* n : {"_set_color", "_h_range", "_s_range", "_l_range"})
            if (bp.Name == n) return self(bp.GetMININame());
        return c;
    }
    if (Is<DataColorCurve>(prop) || Is<DataFaceDIY>(prop)) return self(bp.GetMININame());
    if (Is<DataAudio>(prop)) return self(loc.LocString("_beat_tool"));
    return c;
}

// Any flag is enough here, not just Param, so parameters shown through a panel pass as well.
bool MINIUtils::IsExposed(const BaseParam& bp) {
    return bp.IsVisibleInUI() && bp.MINIFlags != EMINIFlags::None && CheckCompatibility(bp) == EMINICHECK::Supported;
}

std::vector<std::shared_ptr<BaseParam>> MINIUtils::ExposedParams(const Logic::Node& root) {
    std::vector<std::shared_ptr<BaseParam>> out;
    for (const auto& p : root.GetAllParams(true))
        if (p && IsExposed(*p)) out.push_back(p);
    return out;
}

bool MINIUtils::SyncMarkerFile(const Logic::Node& root, const std::string& projectFolder) {
    if (projectFolder.empty()) return false;
    const fs::path file = fs::path(projectFolder) / MarkerFile;
    std::error_code ec;
    const bool exists = fs::exists(file, ec);
    if (root.GetMainMININode()) {
        // An existing marker is left untouched, whatever it contains.
        if (exists) return true;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "temp";
        return static_cast<bool>(out);
    }
    if (exists) fs::remove(file, ec);
    // Also false when the existence check itself failed, since ec still holds that error.
    return !ec;
}

std::shared_ptr<NData> MINIUtils::PropOf(const BaseParam& bp) { return PropPtr(bp.Prop); }

} // namespace Quorvel::MINI
