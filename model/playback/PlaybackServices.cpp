#include "model/playback/PlaybackServices.h"

namespace Quorvel::Logic {

// The editor, the audio player and the video layers install every entry; without them (a
// command-line verb, a test) the preview shows and plays to no one.
static PlaybackServices MakeDefaults() {
    PlaybackServices s;
    s.SetView = [](std::shared_ptr<Engine::Texture>) {};
    s.HasEditorView = [] { return false; };
    s.RefreshTool = [](float) {};
    s.ResetKeyFrames = [] {};
    s.ShowPlayIndicator = [](bool, float) {};
    s.SetIndicatorPos = [](float, bool) {};
    s.RefreshStatusStrip = [] {};
    s.Palette = [](int) { return Data::Color::White(); };
    s.ErrorDialog = [](const std::string&, const std::string&, const std::string&) {};
    s.PlayAudio = [](Node&) {};
    s.StopAudio = [] {};
    s.ClearAudioBuffer = [] {};
    return s;
}

PlaybackServices& PlaybackServices::Get() {
    static PlaybackServices services = MakeDefaults();
    return services;
}

void PlaybackServices::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::Logic
