#pragma once
// Turns a video layer into a 3D camera path: samples the clip a second time at a reduced size,
// hands the frames to the native camera solve and stores the solved cameras and points as the
// camera-tracker prop's SfmData (and the root's 3D settings'). Sampling and solving run on one
// worker; the main thread only starts, polls, draws the masks of a masked run and stores. Each run carries a generation
// number, so a run that was cancelled or replaced never writes; the native context is shared with the worker and freed
// only once no run uses it. Stepped late in every engine frame.
#include <atomic>
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/StateProcess.h"
#include "media/MediaTask.h"

struct qv_sfm;

namespace Engine {
class RenderTexture;
class Texture2D;
} // namespace Engine

namespace Quorvel::Data {
class DataCameraTracker;
}

namespace Quorvel::Logic {

class NodeMediaVideo;

class SFMUpdater {
public:
    SFMUpdater();
    ~SFMUpdater();
    SFMUpdater(const SFMUpdater&) = delete;
    SFMUpdater& operator=(const SFMUpdater&) = delete;

    static SFMUpdater& Main();

    // The editor's sampling options: resolution 0 "360P", 1 "720P", 2 "1080P"; rate 0 "30%",
    // 1 "50%", 2 "100%".
    struct Sampling {
        int resolution = 0;
        int fps = 1;
    };
    // The target short side of a resolution option and the frame step of a rate option.
    static int TargetShortSide(int resolution);
    static int FrameStep(int fps) { return 3 - std::clamp(fps, 0, 2); }
    // The project size that follows a clip of w x h shown rotated: the preset name and, for
    // "_Custom", the size (longer side at most 1920, even).
    struct ClipSize {
        std::string preset;
        int width = 0, height = 0;
    };
    static ClipSize SettingsForClip(int w, int h, int rotation);

    // The camera-solve panel's calls, installed by the panel's folder: progress of each sampled
    // frame (its index and the frame step), the background solve running (every frame), and a
    // refresh once a run ends or is cancelled.
    struct EditorHooks {
        std::function<void(int frame, float step)> UpdateProgress;
        std::function<void()> SetSolvingProgress;
        std::function<void()> Refresh;
    };
    static EditorHooks& Editor();
    static void ResetEditorHooks();

    bool Begin(Data::DataCameraTracker& data, NodeMediaVideo& video, Sampling sampling);
    // Cancels a running run and releases everything; with `refreshEditor` the tool's overlays go
    // and the panel refreshes two frames later.
    void Stop(bool refreshEditor = false);
    // Drops the decoder (and with releaseContext the native context), waiting for a run.
    void Release(bool releaseContext);
    // Leaves the listed points out of later solves (only between runs).
    void RemovePoints(const std::vector<int>& indices, float threshold);
    // Solves again on the views already sampled when the layer's length is unchanged, else
    // samples again.
    void ReSolve();
    void Update();

    bool IsTracking() const { return state_.CurrentState() != "_None"; }
    bool HasContext() const { return context_ != nullptr; }
    const std::string& State() const { return state_.CurrentState(); }
    // 0..1: sampling, then the solve's own progress.
    float Progress() const { return progress_.load(); }
    // The result of the last finished run: the solve's error, or < 0 when it failed.
    double LastError() const { return lastError_; }

private:
    struct Run;
    // A sampled frame's mask: the worker asks for the masking shape at a frame's time and waits;
    // the main thread draws it (GL) in its next step and hands the bytes over.
    struct MaskRequest {
        std::mutex m;
        std::condition_variable_any cv;
        bool pending = false, served = false;
        double time = 0.0;
        std::vector<std::uint8_t> rgba;
    };
    void StartRun(bool sample);
    void ReportProgress();
    // The panel's refresh, two engine frames from now.
    static void RefreshEditorLater();
    void ServeMask();
    void Store(const Run& run);
    int FrameCount() const;

    StateProcess state_{false};
    Data::DataCameraTracker* data_ = nullptr;
    NodeMediaVideo* video_ = nullptr;
    Sampling sampling_;
    std::shared_ptr<qv_sfm> context_;
    std::map<int, double> timeMap_;
    int lastFrames_ = -1;
    int decodedW_ = 0, decodedH_ = 0, rotation_ = 0, shortSide_ = 0;
    double lastError_ = 0;
    std::atomic<float> progress_{0.0f};
    std::atomic<int> sampled_{0}; // views added by the running sampling
    int reported_ = 0;            // of them, told to the panel
    std::atomic<int> generation_{0};
    std::mutex lock_;               // guards finished_
    std::shared_ptr<Run> finished_; // the worker's outcome, picked up by Update
    Native::MediaTask task_{"camera solve"};
    std::shared_ptr<MaskRequest> mask_; // while a masked run samples
    std::shared_ptr<Engine::RenderTexture> maskTarget_;
    std::shared_ptr<Engine::Texture2D> maskTex_;
};

} // namespace Quorvel::Logic
