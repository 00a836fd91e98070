#pragma once
// What the media layers and the time props ask of subsystems above them (main-thread
// dispatcher, editor panels); the preview they call directly (model/playback/Playback.h). The
// program installs each entry; without it the stand-in does nothing observable.
#include <functional>

namespace Quorvel::Logic {

class Node;

struct MediaLayerServices {
    // The dispatcher's one-shot action for the next pointer release.
    std::function<void(std::function<void()>)> EnqueuePointerUpAction;
    // The dispatcher's action `delay` frames later.
    std::function<void(std::function<void()>, int delay)> Enqueue;
    // Editor refreshes after a speed edit: key marks, clip editor layout, time bar of `parent`.
    std::function<void()> RefreshKeyFrames;
    std::function<void()> RefreshHorizontal;
    std::function<void(Node* parent)> ResetTimeLine;
    // The optical-flow options panel of the overlay canvas is open.
    std::function<bool()> OpticalFlowPanelOpen;

    static MediaLayerServices& Get();
    // Back to the stand-in defaults (tests).
    static void Reset();
};

} // namespace Quorvel::Logic
