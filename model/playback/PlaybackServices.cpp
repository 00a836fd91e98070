#include "model/playback/PlaybackServices.h"

#include "engine/log/Log.h"
#include "model/tracking/TrackingServices.h"

namespace Quorvel::Logic {

static PlaybackServices MakeDefaults() {
    PlaybackServices s;
    s.SetView = [](std::shared_ptr<Engine::Texture>) { QV_PENDING("UIViewport.SetView"); };
    s.HasEditorView = [] { return false; };
    s.RefreshTool = [](float) { QV_PENDING("View.RefreshTool"); };
    s.ResetKeyFrames = [] { QV_PENDING("UICanvasApp.ResetKeyFrames"); };
    s.ShowPlayIndicator = [](bool, float) { QV_PENDING("UICanvasApp.ShowPlayIndicatorPos"); };
    s.SetIndicatorPos = [](float, bool) { QV_PENDING("UITimeBar.SetIndicatorPos"); };
    s.RefreshStatusStrip = [] { QV_PENDING("UITimeBar.Status.Refresh"); };
    s.Palette = [](int) {
        QV_PENDING("UIStyle.Palette");
        return Data::Color::White();
    };
    s.ErrorDialog = [](const std::string&, const std::string&, const std::string&) { QV_PENDING("UIDlg.Error"); };
    s.IsTracking = [] { return TrackingServices::Get().IsTracking(); };
    s.StopTracker = [] { TrackingServices::Get().Stop(); };
    s.PlayAudio = [](Node&) { QV_PENDING("AudioSampler.Play"); };
    s.StopAudio = [] { QV_PENDING("AudioSampler.Stop"); };
    s.ClearAudioBuffer = [] { QV_PENDING("AudioSampler.ClearBuffer"); };
    s.ShutDownVideoFetching = [](Node&) { QV_PENDING("NodeMediaVideo.ShutDownFetching"); };
    return s;
}

PlaybackServices& PlaybackServices::Get() {
    static PlaybackServices services = MakeDefaults();
    return services;
}

void PlaybackServices::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::Logic
