#pragma once
// A video decoder asset: the frames a video layer shows, decoded through the native library at a
// resolution factor. Seeks and forward decodes run on the asset's background task (IsLoading
// until the frame is there) unless FetchAhead asks for decoding in order on the caller's thread.
// Main-thread class: the decoder handle is used by one thread at a time, the task or, after
// awaiting it, the caller.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/gpu/Texture.h"
#include "media/FlowMotionBlur.h"
#include "media/MediaTask.h"
#include "media/QVAsset.h"

struct qv_vdec;

namespace Quorvel::Logic {
class NodeMediaVideo;
}
namespace Quorvel::Data {
class DataTimeEffect;
}

namespace Quorvel::Native {

class QVAssetVideo : public QVAsset {
public:
    // `node` may be none: such an asset never reads a prefetch file and always decodes.
    explicit QVAssetVideo(float res = 1.0f, Logic::NodeMediaVideo* node = nullptr);
    ~QVAssetVideo() override;

    float Res;
    int Width = 0; // decoded size
    int Height = 0;
    float Duration = 0.0f; // seconds
    int Rotation = 0;      // clockwise degrees: 0, 90, 180, 270 (frames are not rotated)
    float FPS = 0.0f;
    int FpsNum = 0, FpsDen = 1; // the exact rate
    bool HasAudio = false;
    Logic::NodeMediaVideo* Node; // non-owning

    // How the shown frame is made between two decoded frames (the layer's TimeInterp).
    enum class ETimeInterpolation { FrameSampling = 0, FrameBlending = 1, OpticalFlow = 2 };
    ETimeInterpolation TimeInterp = ETimeInterpolation::FrameSampling;
    // The layer's mapping of a time to the media time; without it the time is a media time.
    std::function<double(float)> MapbackTime;
    // Decode in order on the caller's thread (export, time effects) instead of on the task.
    bool FetchAhead = false;

    bool Init(const std::string& path) override;
    void Dispose() override;

    bool IsLoading() const { return loading_.load(std::memory_order_acquire); }
    qv_vdec* Handle() const { return decoder_; }
    // The current frame: RGB24, Width x Height x 3, row 0 = top, owned by the native library;
    // null when there is none. Valid until the next decode; read only while not IsLoading.
    const std::uint8_t* dataPtr() const { return IsLoading() ? nullptr : data_; }
    // Media time of the current frame, seconds (-1 before the first frame).
    double CurFrameTime() const { return IsLoading() ? -1.0 : curFrameTime_; }
    // Increases with every decoded frame, so callers can tell a new frame from the last one.
    std::uint64_t FrameSerial() const { return frameSerial_.load(); }

    // Position at `time`. True only when the frame will come from the layer's prefetch file, in
    // which case the decoder is left alone.
    bool SeekTo(double time, bool backward);
    // Decode forward to `time`; with -1 decode the next frame synchronously (dataPtr null at the
    // end of the file). True only when the frame will come from the prefetch file.
    bool NextFrame(double time);
    // Takes the frame to show into the asset's texture: the layer's prefetch file's frame for the
    // world time `time` when the file covers it, else the decoder's current frame
    // (GetRawTexture); false when there is nothing new.
    bool RefreshNativeTex(float time);
    // Decodes, on the caller's thread, the frames the time effect `dtw` shifts to for the media
    // time `time` (local seconds divided by the stretch) and stores the ones it lacks in its
    // cache. False when no decoder is open.
    bool TimeWarp(float time, Data::DataTimeEffect& dtw);
    // Builds the shown frame (GetTexture) from the last and the current decoded frames: frame
    // blending mixes them on the processor by where the media time of `time` lies between
    // their times (and decodes in order on the caller's thread). True when the frame is ready.
    bool TimeInterpolation(float time);
    // Stops the task and frees the native decoder (the asset can be Init'ed again).
    void ReleaseNative();
    void ShutDownTask(bool wait);
    // Drops the prefetch texture (its size follows the prefetch file, made for the old size).
    void OnResetRes();
    // 0 when there is no current frame.
    float EstimateOpticalFlowTime();
    // The GPU flow of the layer's motion blur: made anew for the layer's settings (true when it
    // could be), the seconds one flow of the current frame with itself takes on it (0 without a
    // frame or a GL context), and freed.
    bool InitGPUFlow();
    float EstimateGPUOpticalFlowTime();
    void ReleaseGPUFlow();

    // `count` frames evenly over [start, end] seconds, decoded by a second decoder on the
    // preview task into RawPreviewDatas (RGB24, turned upright by the clip's display rotation);
    // `callback` runs on that task at the end.
    void RetrievePreviewFrames(int count, float start, float end, std::function<void()> callback);
    bool IsRetrievingPreview() const { return retrieving_.load(); }
    // Filled by RetrievePreviewFrames; read once IsRetrievingPreview is false.
    std::vector<std::vector<std::uint8_t>> RawPreviewDatas;
    // The stored thumbnails as textures (RGB24, decoded size, upright), made on the calling (main)
    // thread from RawPreviewDatas once a retrieval has finished; empty while one runs.
    const std::vector<std::shared_ptr<Engine::Texture2D>>& Previews();

    // The frame the layer shows: the prefetch file's frame, the in-between frame or the decoded
    // frame; for a broken link a placeholder picture.
    std::shared_ptr<Engine::Texture> GetTexture() override;
    // True when the last RefreshNativeTex took its frame from the prefetch file.
    bool ShowsPrefetch() const { return showsPrefetch_; }
    // The frame last taken by RefreshNativeTex, without interpolation (the prefetch file's frame
    // while one is shown); none before the first frame.
    std::shared_ptr<Engine::Texture2D> GetRawTexture() {
        return showsPrefetch_ && prefetchTex_ ? prefetchTex_ : frameTex_;
    }

private:
    void Decode(double time, bool seek, bool backward);
    bool Blending() const { return TimeInterp == ETimeInterpolation::FrameBlending; }
    // The layer makes optical-flow in-betweens now (OpticalFlow mode, and exporting, MINI or
    // preview switched on).
    bool Flowing() const;
    // The last and the current frame are both kept (blending or flow).
    bool KeepsPair() const { return Blending() || Flowing(); }
    // The in-between frame along the flow between the kept pair at weight w into blend_.
    void FlowMix(float w);
    std::vector<float> flowAB_, flowBA_;
    int flowW_ = 0, flowH_ = 0;
    std::uint64_t flowSerial_ = 0; // the frame the flow forward was computed for
    std::uint64_t backSerial_ = 0; // the frame the flow back was computed for
    FlowMotionBlur motionBlur_;
    std::uint64_t blurSerial_ = 0; // the frame the GPU flow of the blur was computed for
    bool keepPair_ = false;        // KeepsPair when the decode was asked for (read by the task)
    // Copies the current frame aside before the decoder replaces it (frame blending only).
    void KeepLastFrame();
    // A frame within this of the media time counts as starting at it (times are k / fps in float).
    static constexpr double kPairTolerance = 1e-4;
    bool HoldsPairAround(double time) const;
    std::vector<std::uint8_t> lastFrame_;
    double lastFrameTime_ = -1.0;
    std::vector<std::uint8_t> blend_;
    std::shared_ptr<Engine::Texture2D> shownTex_;
    std::vector<std::shared_ptr<Engine::Texture2D>> previews_;
    int previewW_ = 0, previewH_ = 0;
    // The frame texture (RGB24, decoded size, rows in frame memory order: row 0 = top).
    std::shared_ptr<Engine::Texture2D> frameTex_;
    // Frames served from the layer's prefetch file (the file's reduced size).
    std::shared_ptr<Engine::Texture2D> prefetchTex_;
    bool showsPrefetch_ = false;
    bool FromPrefetch(double mediaTime) const;
    std::shared_ptr<Engine::Texture2D> brokenTex_;
    void AwaitTask();

    qv_vdec* decoder_ = nullptr;
    const std::uint8_t* data_ = nullptr;
    double curFrameTime_ = -1.0;
    std::atomic<bool> loading_{false};
    std::atomic<std::uint64_t> frameSerial_{0};
    std::uint64_t shownSerial_ = 0;
    std::atomic<bool> retrieving_{false};
    MediaTask task_{"video decode"};
    MediaTask previewTask_{"video previews"};
};

} // namespace Quorvel::Native
