#include "vision/tracking/TrackerServices.h"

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
    // The canvas tool installs the camera tracker's calls (ui/tools); without an editor canvas
    // (headless runs, the exporter) there is no tool to show a state or hold marks.
    auto& tool = s.CameraTracker;
    tool.SetState = [](TrackerServices::CameraTool::EState) {};
    tool.ClearDeleteIdxs = [] {};
    tool.GetTobeDeletedPoints = [] { return std::vector<int>(); };
    tool.Clear = [] {};
    return s;
}
} // namespace

TrackerServices& TrackerServices::Get() {
    static TrackerServices s = MakeDefaults();
    return s;
}

void TrackerServices::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::Data
