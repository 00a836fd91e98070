#include "model/nodes/media/MediaLayerServices.h"

namespace Quorvel::Logic {

namespace {
// The media layers install the dispatcher's calls and the editor its panels'; without them the
// deferred work and the refreshes are dropped.
MediaLayerServices Defaults() {
    MediaLayerServices s;
    s.EnqueuePointerUpAction = [](std::function<void()>) {};
    s.Enqueue = [](std::function<void()>, int) {};
    s.RefreshKeyFrames = [] {};
    s.RefreshHorizontal = [] {};
    s.ResetTimeLine = [](Node*) {};
    s.OpticalFlowPanelOpen = [] { return false; };
    return s;
}
} // namespace

MediaLayerServices& MediaLayerServices::Get() {
    static MediaLayerServices services = Defaults();
    return services;
}

void MediaLayerServices::Reset() { Get() = Defaults(); }

} // namespace Quorvel::Logic
