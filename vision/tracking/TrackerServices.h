#pragma once
// What the tracker props ask of the folders above: of the shapes' folder, which owns the
// vector-graphics view, a view of a prop's pen-tool region and its drawing for the tracker; of the
// camera-tracker tool, the solve it shows. The stand-ins do nothing (no tool: no solve shown)
// until the folders above install the real calls.
#include "engine/gpu/CommandBuffer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Shapes {
class ViewVectorGraphics;
}

namespace Quorvel::Data {

class DataTracker;
class NData;
class SfmData;

// A vector-graphics view a tracker prop owns; its scene object goes with it.
class TrackerRegionView {
public:
    virtual ~TrackerRegionView() = default;
    virtual Shapes::ViewVectorGraphics* View() const = 0;
    // The path at `time` (layer-local seconds), filled into a w x h target, inverted on request.
    virtual void RenderForCameraTracking(const Engine::RenderTargetIdentifier& target, float time, int w, int h,
                                         bool invert) = 0;
};

struct TrackerServices {
    // A new view bound to the prop, drawing its path and fill type of these keys.
    std::function<std::unique_ptr<TrackerRegionView>(NData& prop, const std::string& pathKey,
                                                     const std::string& fillKey)>
        NewRegionView;
    // Draws the prop's pen-tool region, carried by its record, into a w x h target; false when the
    // prop has no view.
    std::function<bool(const DataTracker& prop, const Engine::RenderTargetIdentifier& target, int w, int h)>
        RenderPenRegion;

    // The solve of the camera-tracker tool while it is shown (the 3D camera follows it then); none
    // while the tool is hidden.
    std::function<std::shared_ptr<SfmData>()> ShownSolve;
    // The camera-tracker tool and its masking path editor are both shown.
    std::function<bool()> MaskingEdited;

    // The camera-tracker canvas tool (UICameraTracker) as the solve and its panel drive it.
    struct CameraTool {
        enum EState { Solving = 0, Success = 1, Failed = 2 };
        std::function<void(EState)> SetState; // which overlay it shows
        std::function<void()> ClearDeleteIdxs;
        std::function<std::vector<int>()> GetTobeDeletedPoints;
        std::function<void()> Clear; // the selection and the deletion marks
    };
    CameraTool CameraTracker;

    static TrackerServices& Get();
    static void Reset();
};

} // namespace Quorvel::Data
