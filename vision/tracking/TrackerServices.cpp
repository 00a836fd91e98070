#include "vision/tracking/TrackerServices.h"

#include "engine/log/Log.h"
#include "vision/tracking/SfmData.h"

namespace Quorvel::Data {

namespace {
TrackerServices MakeDefaults() {
    TrackerServices s;
    // The shapes folder installs the pen-tool region's view; without it a pen region draws nothing.
    s.NewRegionView = [](NData&, const std::string&, const std::string&) -> std::unique_ptr<TrackerRegionView> {
        return nullptr;
    };
    s.RenderPenRegion = [](const DataTracker&, const Engine::RenderTargetIdentifier&, int, int) { return false; };
    s.ShownSolve = [] { return std::shared_ptr<SfmData>(); };
    s.MaskingEdited = [] { return false; };
    auto& tool = s.CameraTracker;
    tool.SetState = [](TrackerServices::CameraTool::EState) { QV_PENDING("UICameraTracker.SetState"); };
    tool.ClearDeleteIdxs = [] { QV_PENDING("UICameraTracker.ClearDeleteIdxs"); };
    tool.GetTobeDeletedPoints = [] {
        QV_PENDING("UICameraTracker.GetTobeDeletedPoints");
        return std::vector<int>();
    };
    tool.ResetPathEditor = [] { QV_PENDING("UICameraTracker.ResetPathEditor"); };
    tool.ClosePathEditor = [] { QV_PENDING("UICameraTracker.PathEditor.Deactivate"); };
    tool.Clear = [] { QV_PENDING("UICameraTracker.Clear"); };
    return s;
}
} // namespace

TrackerServices& TrackerServices::Get() {
    static TrackerServices s = MakeDefaults();
    return s;
}

void TrackerServices::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::Data
