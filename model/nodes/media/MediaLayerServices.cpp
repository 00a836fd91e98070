#include "model/nodes/media/MediaLayerServices.h"

#include "engine/log/Log.h"

namespace Quorvel::Logic {

namespace {
MediaLayerServices Defaults() {
    MediaLayerServices s;
    s.EnqueuePointerUpAction = [](std::function<void()>) { QV_PENDING("Dispatcher.EnqueuePointerUpAction"); };
    s.Enqueue = [](std::function<void()>, int) { QV_PENDING("Dispatcher.Enqueue for media layers"); };
    s.RefreshKeyFrames = [] { QV_PENDING("UICanvasApp.RefreshKeyFrames"); };
    s.RefreshHorizontal = [] { QV_PENDING("UITimeEditor.RefreshHorizontal"); };
    s.ResetTimeLine = [](Node*) { QV_PENDING("UITimeBar.ResetTimeLine"); };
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
