#pragma once
// Tracks the region of a tracker prop through its video layer, frame by frame and forward in
// time, appending one motion per frame to the prop's record. Each frame is decoded by a private
// decoder at a short side of at most 512 pixels and measured by the native tracker on a worker
// thread; the record is only written on the main thread, with whole motions, so a stop at any
// moment leaves it consistent. While it runs the viewport shows the frame being tracked, drawn by
// the driver, and the region's mask is drawn on the GPU for the tracker. One track at a time;
// stepped late in every engine frame.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>


#include "core/StateProcess.h"
#include "media/MediaTask.h"

namespace Engine {
class RenderTexture;
class Texture2D;
} // namespace Engine
namespace Quorvel::Native {
class QVAssetVideo;
class QVTracker;
} // namespace Quorvel::Native
namespace Quorvel::Data {
class DataTracker;
}

namespace Quorvel::Logic {

class NodeMediaVideo;

class TrackingUpdater {
public:
    static constexpr int kShortSide = 512;
    static constexpr int kMaxIterations = 100;

    TrackingUpdater();
    ~TrackingUpdater();
    TrackingUpdater(const TrackingUpdater&) = delete;
    TrackingUpdater& operator=(const TrackingUpdater&) = delete;

    static TrackingUpdater& Main();
    // A track runs somewhere (the records' evaluation time then follows the tracked frame).
    static bool IsTracking();

    // Starts tracking `data` on `video` from the layer's current time; false (logged) when the
    // video cannot be opened or a track already runs.
    bool Begin(Data::DataTracker& data, NodeMediaVideo& video);
    void Stop();
    void Update();

    bool Running() const;
    const std::string& State() const { return state_.CurrentState(); }
    // (current - start) / (layer duration - start); after a track, where it ended.
    float Progress() const;
    // The minimum correlation the tracker asks for at a tolerance.
    static float MinCorrelation(float tolerance);
    // Records the frame being tracked, placed as the layer shows it, into the preview target.
    void RenderToViewport();
    // What the viewport shows while tracking (render size) and the last mask drawn for the
    // tracker (tracking-frame size); none outside a track.
    const std::shared_ptr<Engine::RenderTexture>& PreviewTarget() const { return preview_; }
    const std::shared_ptr<Engine::RenderTexture>& MaskTarget() const { return maskTarget_; }

private:
    std::string Fetch(StateProcess& s);
    std::string Track(StateProcess& s);
    void Release();
    void RefreshViewer() const;
    // For an inner mask: the first prop that uses the tracked prop as its mask, rendered from
    // source into `into` (so the preview shows what the mask does).
    void ApplyMaskedProp(const std::string& source, const std::string& into, int w, int h);

    StateProcess state_{false};
    Data::DataTracker* data_ = nullptr;
    NodeMediaVideo* video_ = nullptr;
    std::shared_ptr<Native::QVAssetVideo> decoder_;
    std::unique_ptr<Native::QVTracker> tracker_;
    int frame_ = 0;
    float curTime_ = 0.0f, startTime_ = 0.0f;
    float trackedTime_ = 0.0f; // time of the last recorded motion
    float lastProgress_ = 0.0f;
    double lastFrameTime_ = -1.0; // media time of the last decoded frame
    std::vector<std::uint8_t> frameBytes_, mask_;
    std::shared_ptr<Engine::RenderTexture> preview_, maskTarget_;
    std::shared_ptr<Engine::Texture2D> maskTex_;
    Native::MediaTask task_{"region tracking"};
    std::atomic<int> result_{-1}; // -1 running, 0 lost, 1 measured
    float params_[4] = {0, 0, 0, 0};
};

} // namespace Quorvel::Logic
