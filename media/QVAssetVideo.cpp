#include "media/QVAssetVideo.h"

#include "media/FlowSolverChoice.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/base/Numbers.h"
#include "engine/log/Log.h"
#include "media/BrokenLinkPicture.h"
#include "media/native/ImageOrientation.h"
#include "media/native/QVNative.h"
#include "media/native/QVVision.h"
#include "model/nodes/draw/DataTimeEffect.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/playback/PrefetchManager.h"

namespace Quorvel::Native {

QVAssetVideo::QVAssetVideo(float res, Logic::NodeMediaVideo* node) : Res(res), Node(node) {}

QVAssetVideo::~QVAssetVideo() { Dispose(); }

bool QVAssetVideo::Init(const std::string& path) {
    ReleaseNative();
    AbsolutePath = path;
    LinkBroken = false;
    std::string file = Path();
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return Fail("video file not found", file);
    float res = (Res > 0.0f && Res <= 1.0f) ? Res : 1.0f;
    decoder_ = qv_vdec_open(file.c_str(), res, 0);
    if (!decoder_) return Fail("can't open video", file);
    qv_video_info info{};
    if (!qv_vdec_info(decoder_, &info) || info.width <= 0 || info.height <= 0) {
        ReleaseNative();
        return Fail("video has no picture", file);
    }
    Width = info.width;
    Height = info.height;
    Duration = static_cast<float>(info.duration);
    FPS = static_cast<float>(info.fps);
    FpsNum = info.fps_num;
    FpsDen = info.fps_den > 0 ? info.fps_den : 1;
    Rotation = ((info.rotation % 360) + 360) % 360;
    HasAudio = info.has_audio != 0;
    return true;
}

void QVAssetVideo::AwaitTask() { task_.Wait(); }

void QVAssetVideo::Decode(double time, bool seek, bool backward) {
    if (!decoder_) return;
    keepPair_ = KeepsPair();
    auto work = [this, time, seek, backward]() {
        // Blending shows the frames on both sides of the media time: a held pair that already
        // spans it needs no decoding.
        if (keepPair_ && HoldsPairAround(time)) return;
        KeepLastFrame();
        double ft = -1.0;
        const std::uint8_t* p = seek ? qv_vdec_seek(decoder_, time, backward ? 1 : 0, &ft)
                                     : qv_vdec_seek(decoder_, time, 0, &ft);
        data_ = p;
        curFrameTime_ = p ? ft : curFrameTime_;
        if (p && keepPair_ && ft < time - kPairTolerance) {
            // The decoded frame starts before the media time: keep it and decode the one after.
            KeepLastFrame();
            double next = -1.0;
            if (const std::uint8_t* q = qv_vdec_next(decoder_, &next)) {
                data_ = q;
                curFrameTime_ = next;
            } else {
                // End of the clip: the kept copy is the only frame left.
                data_ = lastFrame_.data();
                curFrameTime_ = lastFrameTime_;
            }
        }
        if (p) frameSerial_.fetch_add(1);
    };
    if (FetchAhead || keepPair_) {
        AwaitTask();
        work();
        return;
    }
    task_.Cancel(true);
    loading_.store(true, std::memory_order_release);
    task_.Run([this, work](std::stop_token stop) {
        if (!stop.stop_requested()) work();
        loading_.store(false, std::memory_order_release);
    });
}

bool QVAssetVideo::FromPrefetch(double mediaTime) const {
    return Node && Logic::PrefetchManager::HasPrefetchAvailable(*this, mediaTime, false);
}

bool QVAssetVideo::SeekTo(double time, bool backward) {
    if (FromPrefetch(time)) return true;
    Decode(time, true, backward);
    return false;
}

bool QVAssetVideo::NextFrame(double time) {
    if (time < 0.0) {
        AwaitTask();
        if (!decoder_) return false;
        double ft = -1.0;
        keepPair_ = KeepsPair();
        KeepLastFrame();
        data_ = qv_vdec_next(decoder_, &ft);
        if (data_) {
            curFrameTime_ = ft;
            frameSerial_.fetch_add(1);
        }
        return false;
    }
    if (FromPrefetch(time)) return true;
    Decode(time, false, false);
    return false;
}

bool QVAssetVideo::TimeWarp(float time, Data::DataTimeEffect& dtw) {
    if (!decoder_) return false;
    AwaitTask();
    const float stretch = Node && Node->TimeLine ? Node->TimeLine->Stretch : 1.0f;
    // The effect's shift lists start from the layer's local time of a world time; `time` is that
    // local time divided by the stretch.
    const float w = Node ? Node->ToWorldTime(time * stretch, true) : time;
    std::vector<float> times = dtw.GetShiftTimes(w, Duration);
    std::sort(times.begin(), times.end());
    for (float t : times) {
        if (dtw.GetShiftTexture(t, false)) continue;
        // The decoder seeks to the first missing moment and walks on to the later ones (shift
        // times can lie more than a frame apart, so taking just the next frame would mislabel them).
        double ft = -1.0;
        const std::uint8_t* p = qv_vdec_seek(decoder_, t, 0, &ft);
        if (!p) continue; // past the end of the clip
        data_ = p;
        curFrameTime_ = ft;
        frameSerial_.fetch_add(1);
        dtw.AddTexture(w, t, Width, Height, p, frameTex_);
    }
    return true;
}

bool QVAssetVideo::RefreshNativeTex(float time) {
    if (Node && Logic::PrefetchManager::HasPrefetchAvailable(*this, time, true)) {
        if (!prefetchTex_) prefetchTex_ = Logic::PrefetchManager::CreatePrefetchTex(*this);
        if (prefetchTex_) {
            Logic::PrefetchManager::LoadPrefetch(*this, time, *prefetchTex_);
            showsPrefetch_ = true;
            // The decoder's next frame is new again once the file stops covering the time.
            shownSerial_ = 0;
            return true;
        }
    }
    showsPrefetch_ = false;
    if (IsLoading() || !data_) return false;
    std::uint64_t serial = frameSerial_.load();
    if (serial == shownSerial_) return false;
    shownSerial_ = serial;
    if (!frameTex_ || frameTex_->Width() != Width || frameTex_->Height() != Height)
        frameTex_ = Engine::Texture2D::Create(Width, Height, Engine::TextureFormat::RGB24);
    if (!frameTex_) return false;
    if (!frameTex_->LoadRawData(data_, static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3)) return false;
    frameTex_->Apply();
    return true;
}

bool QVAssetVideo::HoldsPairAround(double time) const {
    const size_t bytes = static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3;
    return data_ && lastFrame_.size() == bytes && lastFrameTime_ <= time && time < curFrameTime_;
}

void QVAssetVideo::KeepLastFrame() {
    // data_ may already point at the kept copy (end of the clip); it is kept as it is.
    if (!keepPair_ || !data_ || data_ == lastFrame_.data()) return;
    lastFrame_.assign(data_, data_ + static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3);
    lastFrameTime_ = curFrameTime_;
}

bool QVAssetVideo::TimeInterpolation(float time) {
    if (showsPrefetch_) {
        // A cached frame is shown as it is: the file holds one frame per source frame.
        shownTex_.reset();
        return true;
    }
    if (IsLoading()) return false;
    const size_t bytes = static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3;
    if (!KeepsPair() || !data_ || lastFrame_.size() != bytes) {
        shownTex_.reset();
        return true;
    }
    double media = MapbackTime ? MapbackTime(time) : static_cast<double>(time);
    double span = curFrameTime_ - lastFrameTime_;
    float w = span > 0.0 ? static_cast<float>(std::clamp((media - lastFrameTime_) / span, 0.0, 1.0)) : 1.0f;
    blend_.resize(bytes);
    if (Flowing()) {
        FlowMix(w);
    } else {
        for (size_t i = 0; i < bytes; ++i) {
            float v = static_cast<float>(lastFrame_[i]) * (1.0f - w) + static_cast<float>(data_[i]) * w;
            blend_[i] = static_cast<std::uint8_t>(std::clamp(Engine::RoundToInt(v), 0, 255));
        }
    }
    if (!shownTex_ || shownTex_->Width() != Width || shownTex_->Height() != Height)
        shownTex_ = Engine::Texture2D::Create(Width, Height, Engine::TextureFormat::RGB24);
    if (shownTex_ && shownTex_->LoadRawData(blend_.data(), blend_.size())) shownTex_->Apply();
    return true;
}

void QVAssetVideo::ShutDownTask(bool wait) {
    task_.Cancel(wait);
    if (wait) loading_.store(false);
}

void QVAssetVideo::ReleaseNative() {
    task_.Cancel(true);
    loading_.store(false);
    if (decoder_) qv_vdec_close(decoder_);
    decoder_ = nullptr;
    data_ = nullptr;
    curFrameTime_ = -1.0;
}

void QVAssetVideo::OnResetRes() {
    prefetchTex_.reset();
    showsPrefetch_ = false;
}

bool QVAssetVideo::Flowing() const {
    return TimeInterp == ETimeInterpolation::OpticalFlow && Node && Node->DoOpticalFlow();
}

namespace {
qv_of_params FlowParams(const OFParams& p, int width, int height) {
    qv_of_params q{p.Alpha,
                   p.OuterFPIterations,
                   p.CGIterations,
                   p.Ratio,
                   p.Smoothness,
                   p.MinWidth,
                   p.InnerFPIterations,
                   p.Gaussian,
                   p.w > 0 ? p.w : width,
                   p.h > 0 ? p.h : height};
    return q;
}
} // namespace

void QVAssetVideo::FlowMix(float w) {
    const bool blur = Node->OFUsage == Logic::EOpticalFlowUsage::MotionBlur;
    const std::uint64_t serial = frameSerial_.load();
    if (blur && FlowSolverChoice::FlowOnGpu(*Node)) {
        if (motionBlur_.Run(*Node, lastFrame_.data(), data_, Width, Height, blurSerial_ != serial, w, true, flowAB_, 0,
                            0, blend_)) {
            blurSerial_ = serial;
            return;
        }
        blurSerial_ = 0; // the native flow stands in below
    }
    // A new flow only for a new decoded frame.
    const qv_of_params p = FlowParams(Node->GetOFParams(), Width, Height);
    const bool fresh = flowSerial_ != serial || flowAB_.empty();
    if (fresh) {
        flowW_ = p.w;
        flowH_ = p.h;
        flowAB_.resize(size_t(p.w) * size_t(p.h) * 2);
        qv_of_compute(&p, lastFrame_.data(), data_, Width, Height, flowAB_.data());
        flowSerial_ = serial;
    }
    // Without a GL context the blur cannot run: the in-between frame is shown instead.
    if (blur && motionBlur_.Run(*Node, lastFrame_.data(), data_, Width, Height, fresh, w, false, flowAB_, flowW_,
                                flowH_, blend_))
        return;
    // The in-between frame needs the flow back as well; the blur only the flow forward.
    if (backSerial_ != serial || flowBA_.size() != flowAB_.size()) {
        flowBA_.resize(flowAB_.size());
        qv_of_compute(&p, data_, lastFrame_.data(), Width, Height, flowBA_.data());
        backSerial_ = serial;
    }
    qv_of_interpolate(lastFrame_.data(), data_, Width, Height, flowAB_.data(), flowBA_.data(), flowW_, flowH_, w,
                      blend_.data());
}

bool QVAssetVideo::InitGPUFlow() {
    ReleaseGPUFlow();
    return Node && motionBlur_.Prepare(*Node);
}

float QVAssetVideo::EstimateGPUOpticalFlowTime() {
    ReleaseGPUFlow();
    if (!Node) return 0.0f;
    // Where the native solver is the faster, it makes the flow the layer asks of the GPU.
    if (!FlowSolverChoice::GpuIsFaster()) return EstimateOpticalFlowTime();
    return motionBlur_.TimeOneFlow(*Node, dataPtr(), Width, Height);
}

void QVAssetVideo::ReleaseGPUFlow() {
    motionBlur_.Release();
    blurSerial_ = 0;
}

float QVAssetVideo::EstimateOpticalFlowTime() {
    const std::uint8_t* frame = dataPtr();
    if (!frame) return 0.0f;
    const qv_of_params p = FlowParams(Node ? Node->GetOFParams() : OFParams{}, Width, Height);
    std::vector<float> flow(size_t(p.w) * size_t(p.h) * 2);
    const auto start = std::chrono::steady_clock::now();
    qv_of_compute(&p, frame, frame, Width, Height, flow.data());
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

void QVAssetVideo::RetrievePreviewFrames(int count, float start, float end, std::function<void()> callback) {
    previewTask_.Cancel(true);
    RawPreviewDatas.clear();
    previews_.clear();
    if (count <= 0 || LinkBroken) {
        if (callback) callback();
        return;
    }
    retrieving_ = true;
    std::string file = Path();
    float res = (Res > 0.0f && Res <= 1.0f) ? Res : 1.0f;
    previewTask_.Run([this, count, start, end, file, res, callback = std::move(callback)](std::stop_token stop) {
        std::vector<std::vector<std::uint8_t>> frames;
        int info_w = 0, info_h = 0;
        if (qv_vdec* d = qv_vdec_open(file.c_str(), res, 0)) {
            qv_video_info info{};
            qv_vdec_info(d, &info);
            size_t bytes = static_cast<size_t>(info.width) * static_cast<size_t>(info.height) * 3;
            // Shown as the clip is shown: turned upright by its display rotation.
            const int orientation = ImageOrientation::OfClockwiseTurn(info.rotation);
            for (int i = 0; i < count && !stop.stop_requested(); ++i) {
                double t = count == 1 ? start : start + (end - start) * static_cast<double>(i) / (count - 1);
                const std::uint8_t* p = qv_vdec_seek(d, t, i == 0 ? 1 : 0, nullptr);
                if (!p) break;
                frames.emplace_back(p, p + bytes);
                info_w = info.width;
                info_h = info.height;
                ImageOrientation::MakeUpright(frames.back(), info_w, info_h, orientation, 3);
            }
            qv_vdec_close(d);
        } else {
            Engine::Log::Error("can't open video for previews: " + file);
        }
        if (stop.stop_requested()) {
            retrieving_ = false;
            return;
        }
        RawPreviewDatas = std::move(frames);
        previewW_ = info_w;
        previewH_ = info_h;
        retrieving_ = false;
        if (callback) callback();
    });
}

const std::vector<std::shared_ptr<Engine::Texture2D>>& QVAssetVideo::Previews() {
    if (retrieving_.load()) {
        static const std::vector<std::shared_ptr<Engine::Texture2D>> none;
        return none;
    }
    if (previews_.size() != RawPreviewDatas.size()) {
        previews_.clear();
        const size_t bytes = static_cast<size_t>(previewW_) * static_cast<size_t>(previewH_) * 3;
        for (auto& raw : RawPreviewDatas) {
            auto tex = raw.size() == bytes
                           ? Engine::Texture2D::Create(previewW_, previewH_, Engine::TextureFormat::RGB24)
                           : nullptr;
            if (!tex || !tex->LoadRawData(raw.data(), raw.size())) break;
            tex->Apply();
            previews_.push_back(std::move(tex));
        }
    }
    return previews_;
}

std::shared_ptr<Engine::Texture> QVAssetVideo::GetTexture() {
    if (LinkBroken) {
        if (!brokenTex_) brokenTex_ = BrokenLinkPicture();
        return brokenTex_;
    }
    if (showsPrefetch_ && prefetchTex_) return prefetchTex_;
    return shownTex_ ? shownTex_ : frameTex_;
}

void QVAssetVideo::Dispose() {
    previewTask_.Cancel(true);
    retrieving_ = false;
    previews_.clear();
    ReleaseNative();
    frameTex_.reset();
    shownTex_.reset();
    prefetchTex_.reset();
    showsPrefetch_ = false;
    brokenTex_.reset();
    lastFrame_.clear();
    lastFrameTime_ = -1.0;
    shownSerial_ = 0;
}

} // namespace Quorvel::Native
