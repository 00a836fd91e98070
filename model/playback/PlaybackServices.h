#pragma once
// What the preview (frame requests, the fetch manager, the frame caches) asks of the subsystems
// around it: the editor's viewport, time bar and canvas tools, the theme, dialogs and the audio
// player (a running region track it asks of TrackingServices). The program installs each; the stand-in does nothing
// observable (a command-line verb, a test).
#include "model/params/Color.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class Texture;
}

namespace Quorvel::Logic {

class Node;

struct PlaybackServices {
    // ---- editor viewport and canvas ----
    // Shows a picture in the viewport (none clears it).
    std::function<void(std::shared_ptr<Engine::Texture>)> SetView;
    // The editor's view exists (pictures are shown only then).
    std::function<bool()> HasEditorView;
    std::function<void(float wtime)> RefreshTool; // the canvas tool of the expanded prop; < 0: current time
    std::function<void()> ResetKeyFrames;         // the canvas's keyframe marks

    // ---- time bar ----
    std::function<void(bool active, float p)> ShowPlayIndicator; // p: 0..1 of the layer
    std::function<void(float p, bool center)> SetIndicatorPos;   // the play head
    std::function<void()> RefreshStatusStrip;                    // redraw of the cached/pending marks

    // ---- theme and dialogs ----
    std::function<Data::Color(int index)> Palette;
    std::function<void(const std::string& title, const std::string& text, const std::string& button)> ErrorDialog;

    // ---- audio player ----
    std::function<void(Node& node)> PlayAudio; // AudioSampler.Play(node, false)
    std::function<void()> StopAudio;
    std::function<void()> ClearAudioBuffer;

    static PlaybackServices& Get();
    // Back to the stand-ins (tests, shutdown).
    static void Reset();
};

} // namespace Quorvel::Logic
