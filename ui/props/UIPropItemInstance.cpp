/*
 * Picks the canvas tool that goes with a prop row and switches it on and off as the row expands,
 * is entered or is left. CreateInstance chooses a tool name from the prop's kind, and passes
 * effect props on to a second table keyed by the effect's name. The binding stores names, not
 * tools, so each switch looks the tool up again in the view container shown at that moment. On
 * activation a viewer first gets its parameters, read by name from the owner's current prop, and
 * then the tool is activated with the row's node and prop.
 */
#include "ui/props/UIPropItemInstance.h"

#include "engine/log/Log.h"
#include "model/params/NData.h"
#include "model/nodes/Node.h"
#include "props/effects/DataEffect.h"
#include "ui/props/PropKinds.h"
#include "ui/props/UIPropItem.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/tools/UIPointViewers.h"
#include "ui/tools/UIViewTool.h"

#include <initializer_list>
#include <string_view>

namespace Quorvel::UI {

UIPropItemInstance::UIPropItemInstance(UIPropItem* owner, std::string tool) : Owner(owner), ViewTool(std::move(tool)) {}

namespace {

bool AnyKind(const Data::NData* prop, std::initializer_list<std::string_view> kinds) {
    for (std::string_view k : kinds)
        if (IsKind(prop, k)) return true;
    return false;
}

bool In(const std::string& name, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (name == n) return true;
    return false;
}

// The effect asset's name of an asset-effect prop ("" when it has none).
std::string EffectName(const Data::NData& prop) {
    // The const is cast away so that the effect can be reached through a non-const pointer; the
    // function itself only reads the name. A prop that is no DataEffect, or one without an asset,
    // ends in the empty name.
    auto* effect = dynamic_cast<Data::DataEffect*>(const_cast<Data::NData*>(&prop));
    AE::AssetEffect* asset = effect ? effect->AE() : nullptr;
    return asset ? asset->Name : "";
}

// The first matching test wins, so the order of the lines is part of the table. An effect that
// matches nothing gets no binding.
std::unique_ptr<UIPropItemInstance> ForEffect(UIPropItem* owner, const Data::NData& prop, const std::string& name) {
    auto make = [owner](const char* tool, const char* center = "_center", const char* rot = "_center") {
        auto i = std::make_unique<UIPropItemInstance>(owner, tool);
        i->CenterParamName = center;
        i->RotParamName = rot;
        return i;
    };
    // A mask that is present, shown and in use takes the canvas before the effect's own tool is
    // considered. The rfind at position 0 is a prefix test, so any name that starts with "_Trail"
    // gets "Shape" too.
    if ((prop.HasMask() && prop.ShowMask && prop.UseMask) || name.rfind("_Trail", 0) == 0) return make("Shape");
    if (name == "_Mirror") return make("CenterViewer", "_reflection_center");
    // Must stay above the substring test that follows: "_LensFlare" would match that as well and
    // be bound to "_position" instead of "_sun_pos".
    if (name == "_LensFlare") return make("CenterViewer", "_sun_pos");
    if (name.find("LensFlare") != std::string::npos || name == "_Ripple") return make("CenterViewer", "_position");
    if (name == "_MotionTile") return make("CenterViewer", "_tile_anchor");
    if (name == "_RayBlur") return make("CenterViewer", "_start_pos");
    if (In(name, {"_Jiggle", "_SpinBlur", "_PinchBulge", "_ScaleWipe", "_LensDistortion", "_LightSweep", "_RGBRadial",
                  "_RadialRays", "_RipplePro", "_TurbulentDistortion", "_Twirl", "_Prism2", "_Fire", "_StretchSegment",
                  "_Rays", "_Rays2", "_LightRays"}))
        return make("CenterViewer");
    if (name == "_Smear") return make("StartEndViewer", "_start", "_end");
    if (name == "_Split") return make("StartEndViewer", "_pointA", "_pointB");
    if (name == "_LayerStyles") return make("CenterViewer", "_fill/_fill_center");
    if (name == "_Skew") return make("CenterViewer", "_skew_pivot");
    // For a rotation viewer bindAndActivate reads RotParamName alone, so "_direction" is the
    // parameter that gets bound.
    if (In(name, {"_Water", "_HeatWave", "_Prism1", "_Frost"})) return make("RotViewer", "_center", "_direction");
    if (name == "_PerspectiveTransform") {
        auto i = make("ScreenPointViewer");
        i->Corners = {"point0", "point1", "point2", "point3"};
        return i;
    }
    if (name == "_Dissolve") return make("CenterViewer", "_transform/_trans_center");
    if (In(name, {"_BasicCorrection", "_ColorGrading"})) return make("ColorMonitor");
    return nullptr;
}

} // namespace

// The layer's 3D state and the prop's mask flags are read once, here. A binding made earlier keeps
// its tool name when they change, which is why the row's 3D and mask actions rebind after the
// flip.
std::unique_ptr<UIPropItemInstance> UIPropItemInstance::CreateInstance(UIPropItem* owner,
                                                                       const std::shared_ptr<Data::NData>& prop) {
    const Data::NData* p = prop.get();
    if (!p) return nullptr;
    auto make = [owner](const char* tool) { return std::make_unique<UIPropItemInstance>(owner, tool); };
    if (IsKind(p, "DataTransform")) {
        // A transform without a layer counts as 2D and gets "Trans".
        auto* node = p->Layer();
        return make(node && node->Is3DEnabled() ? "Trans3D" : "Trans");
    }
    if (IsKind(p, "DataCameraTracker")) return make("CameraTracker");
    if (IsKind(p, "Data3DSettings")) return make("Trans3D");
    if (IsKind(p, "DataAudio")) return nullptr;
    if (AnyKind(p, {"DataShape", "DataShapeMask", "DataTextPathWarp", "DataSaber", "DataPolygonDeform",
                    "DataAudioSpectrum", "DataMoveAlongPath", "DataPathMirror"}))
        return make("Shape");
    if (IsKind(p, "DataShape2")) return make("Shape2");
    if (IsKind(p, "DataAISAM2")) return make("SAM2");
    if (AnyKind(p, {"DataText", "DataText2"})) return make("TextTool");
    if (IsKind(p, "DataParticulate")) return make("ThreeDParticle");
    if (AnyKind(p, {"DataHumanClip", "DataRepeTile"})) return make("RangeTool");
    if (IsKind(p, "DataPaint")) return make("PaintTool");
    if (IsKind(p, "DataPainter")) return make("PaintFlowTool");
    if (IsKind(p, "DataRotoBrush")) return make("PaintRotoTool");
    if (IsKind(p, "DataMotionTracker")) return make("MotionTrackerViewer");
    if (IsKind(p, "DataPuppet")) return make("PuppetTool");
    if (IsKind(p, "DataMeshWarp")) return make("MeshWarp");
    if (IsKind(p, "DataFaceDIY")) return make("FaceTool");
    if (IsKind(p, "DataInnerMask")) return make("Shape");
    if (IsKind(p, "DataEffect")) return ForEffect(owner, *p, EffectName(*p));
    if (AnyKind(p, {"DataColorCurve", "DataHSLCurve", "DataHSLAdjust", "DataColorGrading", "DataCustomLut"}))
        return make(p->HasMask() && p->ShowMask ? "Shape" : "ColorMonitor");
    return nullptr;
}

// Null when no view container is shown, so callers have to test the result.
UIViewTool* UIPropItemInstance::Tool() const {
    UIViewContainer* view = UIViewContainer::Shown();
    return view ? view->Tool(ViewTool) : nullptr;
}

void UIPropItemInstance::bindAndActivate() {
    UIViewTool* tool = Tool();
    if (!tool || !Owner || !Owner->Data) return;
    const auto& prop = Owner->Data;
    // The tool's class decides which names are used. A start-end viewer takes CenterParamName as
    // its start and RotParamName as its end: for "_Split" these are "_pointA" and "_pointB". A
    // tool of another class is activated without parameters.
    if (auto* center = dynamic_cast<UICenterViewer*>(tool)) center->SetData(prop->Get<Data::PVector2>(CenterParamName));
    else if (auto* rot = dynamic_cast<UIRotViewer*>(tool)) rot->SetData(prop->Get<Data::PFloat>(RotParamName));
    else if (auto* se = dynamic_cast<UIStartEndViewer*>(tool))
        se->SetData(prop->Get<Data::PVector2>(CenterParamName), prop->Get<Data::PVector2>(RotParamName));
    else if (auto* screen = dynamic_cast<UIScreenPointViewer*>(tool); screen && !cornersBound_) {
        // The corners are handed over once, when the binding is made for the row.
        std::vector<std::shared_ptr<Data::PVector2>> points;
        // The points go over in the order of Corners, point0 to point3.
        for (const std::string& key : Corners) points.push_back(prop->Get<Data::PVector2>(key));
        screen->SetScreenPoints(std::move(points));
        cornersBound_ = true;
    }
    // Runs on every call, also when the corners were bound by an earlier one.
    tool->Activate(Owner->Node, prop, Owner);
}

void UIPropItemInstance::deactivate() {
    if (UIViewTool* tool = Tool()) tool->Deactivate();
}

// The flag is ignored and Data->Expanded decides, so the prop has to hold its new state before
// this is called. A row without a prop turns the tool off.
void UIPropItemInstance::OnExpand(bool) {
    if (!Owner || !Owner->Data || !Owner->Data->Expanded) {
        deactivate();
        return;
    }
    bindAndActivate();
}

// Unlike OnExpand, this does not look at Data->Expanded.
void UIPropItemInstance::DoEnter() { bindAndActivate(); }

void UIPropItemInstance::DoExit() { deactivate(); }

} // namespace Quorvel::UI
