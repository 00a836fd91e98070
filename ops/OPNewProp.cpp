/*
 * Adds a prop to a layer from a menu path. The path is looked up first in a table of prop
 * builders; failing that, it is translated to an effect path and given to one installed factory.
 * Begin then picks the list position, inserts and selects the prop, and records the path as
 * recently used. Builders and the factory must be registered before an operation that needs them
 * begins.
 */
#include "ops/OPNewProp.h"

#include "core/Context.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "model/nodes/DataMoveAlongPath.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/DataRepeTile.h"
#include "model/nodes/draw/DataTimeDisplacement.h"
#include "model/nodes/draw/TimeEffectKinds.h"
#include "model/nodes/media/DataSpeedRamp.h"
#include "model/nodes/media/DataTimeRemap.h"
#include "model/nodes/Node.h"
#include "model/params/NData.h"
#include "ops/EditorHooks.h"

#include <map>
#include <vector>

namespace Quorvel::Ops {

namespace {

constexpr const char* kNewShape = "_new_shape";

// The prop kinds of the layer model itself; the folders above register their own.
std::map<std::string, OPNewProp::Builder>& Props() {
    static std::map<std::string, OPNewProp::Builder> props = {
        {"_NewProp/_AssetStore/_Stylize/_RepeTile", OPNewProp::WithLayer<Data::DataRepeTile>()},
        {"_NewProp/_MoveAlongPath", OPNewProp::WithLayer<Data::DataMoveAlongPath>()},
        {"_NewProp/_Time/_TimeRemap",
         [](Logic::Node& n, const std::string&) -> PropPtr {
             // Time remap and freeze frame share one prop class; only this flag tells them apart.
             return std::make_shared<Data::DataTimeRemap>(&n, false);
         }},
        {"_NewProp/_Time/_FreezeFrame",
         [](Logic::Node& n, const std::string&) -> PropPtr { return std::make_shared<Data::DataTimeRemap>(&n, true); }},
        {"_NewProp/_Time/_SpeedRamp", OPNewProp::WithLayer<Data::DataSpeedRamp>()},
        {"_NewProp/_Effect/_Time/_TimeEcho", OPNewProp::WithLayer<Data::DataTimeEcho>()},
        {"_NewProp/_Effect/_Time/_TimeWarpRGB", OPNewProp::WithLayer<Data::DataTimeWarpRGB>()},
        {"_NewProp/_Effect/_Time/_TimeSlice", OPNewProp::WithLayer<Data::DataTimeSlice>()},
        {"_NewProp/_Effect/_Time/_TimeDisplacement", OPNewProp::WithLayer<Data::DataTimeDisplacement>()},
    };
    return props;
}

// Empty until SetEffectFactory is called, so Begin tests it before calling.
OPNewProp::EffectFactory& Effects() {
    static OPNewProp::EffectFactory f;
    return f;
}

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

} // namespace

void OPNewProp::RegisterProp(const std::string& path, Builder builder) { Props()[path] = std::move(builder); }
bool OPNewProp::HasProp(const std::string& path) { return Props().count(path) > 0; }

std::vector<std::string> OPNewProp::RegisteredPaths() {
    std::vector<std::string> paths;
    for (const auto& [path, builder] : Props()) paths.push_back(path);
    return paths;
}
void OPNewProp::SetEffectFactory(EffectFactory factory) { Effects() = std::move(factory); }

// Returns the effect path for a menu path, or "" when the entry is no effect. The fixed table
// covers entries whose effect path can't be derived by cutting the menu path.
std::string OPNewProp::EffectPathOfMenu(const std::string& menu) {
    static const std::map<std::string, std::string> fixed = {
        {"_NewProp/_ColorCorrection/_Other/_Lut", "_Effect/_Lut"},
        {"_NewProp/_ColorCorrection/_BasicCorrection", "_Effect/_BasicCorrection"},
        {"_NewProp/_ColorCorrection/_UnsharpMask", "_Effect/_UnsharpMask"},
        {"_NewProp/_ColorCorrection/_CASSharpening", "_Effect/_CASSharpening"},
        {"_NewProp/_LayerStyles", "_Effect/_LayerStyles"},
        {"_NewProp/_ColorCorrection/_Other/_Tint", "_Effect/_Tint"},
        {"_NewProp/_ColorCorrection/_Other/_ShiftChannels", "_Effect/_ShiftChannels"},
        {"_NewProp/_ColorCorrection/_Other/_Soften", "_Effect/_Soften"},
        {"_NewProp/_Mask/_ChromaKey", "_Effect/_ChromaKey"},
        {"_NewProp/_Mask/_LumaKey", "_Effect/_LumaKey"},
        {"_NewProp/_Mask/_LayerMask", "_Effect/_LayerMask"},
    };
    if (auto it = fixed.find(menu); it != fixed.end()) return it->second;
    // Must come before the prefix rules: "_NewProp/_Effect/_Time/_TimeEcho" has an effect prefix
    // but its own builder, so it must not be turned into an effect path.
    if (Props().count(menu)) return "";
    const auto slash = menu.find('/');
    if (slash == std::string::npos) return "";
    // The first segment is cut off, so "_NewProp/_Fill/X" becomes "_Fill/X". Asset store entries
    // also get "_Effect/" in front: "_NewProp/_AssetStore/X" becomes "_Effect/_AssetStore/X".
    if (StartsWith(menu, "_NewProp/_Effect/") || StartsWith(menu, "_NewProp/_Fill/")) return menu.substr(slash + 1);
    if (StartsWith(menu, "_NewProp/_AssetStore/")) return "_Effect/" + menu.substr(slash + 1);
    return "";
}

OPNewProp::OPNewProp(NodePtr node, std::string path) : node_(std::move(node)), path_(std::move(path)) {}

// Keeps a most-recent-first list in the preferences without duplicates: with a, b, c stored, using
// b gives b, a, c. A new path on a full list pushes the oldest out, since only kRecentCount
// entries are written back.
void OPNewProp::RecordRecent(const std::string& path) {
    std::vector<std::string> recent;
    for (int i = 0; i < kRecentCount; ++i) {
        const std::string v = Engine::Prefs::GetString("RecentlyUsed_" + std::to_string(i));
        if (!v.empty() && v != path) recent.push_back(v);
    }
    recent.insert(recent.begin(), path);
    for (int i = 0; i < kRecentCount && i < static_cast<int>(recent.size()); ++i)
        Engine::Prefs::SetString("RecentlyUsed_" + std::to_string(i), recent[static_cast<size_t>(i)]);
}

void OPNewProp::Begin() {
    if (!node_ || !node_->Props) {
        Cancel();
        return;
    }
    WatchProps(node_);
    TakeBefore();
    if (auto it = Props().find(path_); it != Props().end()) {
        prop_ = it->second(*node_, path_);
    } else if (const std::string effect = EffectPathOfMenu(path_); !effect.empty()) {
        if (Effects()) prop_ = Effects()(effect, *node_);
        else Engine::Log::Error("new prop: no effect factory is installed for \"" + effect + "\"");
    } else {
        Engine::Log::Error("new prop: no prop kind for the menu entry \"" + path_ + "\"");
    }
    // Reached with no prop when the path is unknown, no factory is installed, or the builder or
    // factory returned null. The list is still untouched, so cancelling is enough.
    if (!prop_) {
        Cancel();
        return;
    }
    auto& props = *node_->Props;
    // New props go to the end by default. A new shape goes just before the last prop: with 3 props
    // it takes index 2 and the last one moves to 3.
    int index = static_cast<int>(props.size());
    if (path_ == kNewShape && !props.empty()) index = static_cast<int>(props.size()) - 1;
    // A fill is the layer's content, like the solid colour below it: before the transform, so
    // that it moves and scales with the layer.
    if (StartsWith(EffectPathOfMenu(path_), "_Fill/"))
        if (const int t = node_->IndexOfProp(node_->Transform()); t >= 0) index = t;
    // A fill on a layer whose transform is at 1 takes index 1 and pushes the transform to 2. When
    // no transform is found the index stays at the end, which insert accepts.
    props.insert(props.begin() + index, prop_);
    node_->SelectedPropId = index;
    // Called once the prop is in the list and before TakeAfter, so changes the prop makes here
    // come before the after state is taken.
    prop_->OnAddedOrRemoved(true);
    TakeAfter();
    // Only a successful add is remembered; the cancelled paths above return earlier.
    if (path_ != kNewShape) RecordRecent(path_);
}

void OPNewProp::End() {
    // With the time editor open, the prop panel is activated for the layer in place of selecting
    // it.
    if (Context && Context->TimeEditorOpened) EditorHooks::Get().ActivatePropPanel(node_);
    else SelectNow(node_, false);
}

} // namespace Quorvel::Ops
