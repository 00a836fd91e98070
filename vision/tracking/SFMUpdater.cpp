/*
 * Runs a camera solve as a pipeline between the main thread and one worker. Begin measures the
 * clip and creates the native context, then StartRun copies the parameters and hands sampling and
 * solving to the worker. Update answers mask requests, moves the state on, reports progress and
 * finally picks up the outcome, which Store turns into the prop's record and the project's
 * settings. The threads meet through atomics, a locked result slot and the mask request. Release
 * ends a run and has to come before the shared fields are replaced.
 */
#include "vision/tracking/SFMUpdater.h"

#include "engine/gpu/ReadBack.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "model/playback/PlaybackServices.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Dispatcher.h"
#include "engine/log/Log.h"
#include "media/QVAssetVideo.h"
#include "media/native/QVNative.h"
#include "media/native/QVVision.h"
#include "model/OpenProject.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/ConstParams.h"
#include "model/params/PFloat.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Playback.h"
#include "vision/tracking/DataCameraTracker.h"
#include "vision/tracking/TrackerServices.h"

namespace Quorvel::Logic {

// What one worker pass produces, handed over whole so that the main thread never sees it half
// filled. The error stays negative when the solve is skipped.
struct SFMUpdater::Run {
    int generation = 0;
    double error = -1.0;
    std::map<int, double> timeMap;
    std::vector<qv_sfm_camera> cameras;
    std::vector<qv_sfm_point> points;
    float focal = 0;
    int width = 0, height = 0;
};

namespace {
// The values are passed as doubles, so a pattern may use only floating-point conversions; text
// beyond 159 characters is cut off.
std::string Format(const char* pattern, double a, double b, double c) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return buffer;
}

using ToolState = Data::TrackerServices::CameraTool::EState;
void SetToolState(ToolState state) {
    if (auto& set = Data::TrackerServices::Get().CameraTracker.SetState) set(state);
}
void ClearToolMarks() {
    if (auto& clear = Data::TrackerServices::Get().CameraTracker.ClearDeleteIdxs) clear();
}

SFMUpdater::EditorHooks DefaultEditorHooks() {
    SFMUpdater::EditorHooks h;
    // The camera tracker's panel installs these; a solve run without it reports to nobody.
    h.UpdateProgress = [](int, float) {};
    h.SetSolvingProgress = [] {};
    h.Refresh = [] {};
    return h;
}
} // namespace

SFMUpdater::EditorHooks& SFMUpdater::Editor() {
    static EditorHooks hooks = DefaultEditorHooks();
    return hooks;
}

void SFMUpdater::ResetEditorHooks() { Editor() = DefaultEditorHooks(); }

void SFMUpdater::RefreshEditorLater() {
    // The hook is read when the call runs, not when it is queued, so hooks replaced in between are
    // respected.
    auto refresh = [] {
        if (auto& r = Editor().Refresh) r();
    };
    if (Dispatcher* d = Dispatcher::Main()) d->Enqueue(refresh, 2);
    else refresh();
}

SFMUpdater::SFMUpdater() {
    state_.RegisterState("_None", [](StateProcess&) { return std::string("_None"); });
    // Sampling and solving run on the worker; the states only say which stage it is in.
    state_.RegisterState("_Fetch", [](StateProcess& s) { return s.CurrentState(); });
    state_.RegisterState("_WaitSolving", [](StateProcess& s) { return s.CurrentState(); });
    state_.Reset("_None");
}

// The worker's function uses this object's members, so the run has to end before they are
// destroyed.
SFMUpdater::~SFMUpdater() { Release(true); }

SFMUpdater& SFMUpdater::Main() {
    static SFMUpdater updater;
    return updater;
}

int SFMUpdater::TargetShortSide(int resolution) {
    switch (resolution) {
    case 1: return 720;
    case 2: return 1080;
    default: return 520;
    }
}

// Compares the ratio as shown: 1920 x 1080 with rotation 90 becomes 1080 x 1920, ratio 0.5625, and
// gives "9:16".
SFMUpdater::ClipSize SFMUpdater::SettingsForClip(int w, int h, int rotation) {
    if (rotation == 90 || rotation == 270) std::swap(w, h);
    // A zero height gives ratio 0, which is outside all three tolerances and falls through to
    // "_Custom".
    const double r = h > 0 ? double(w) / double(h) : 0.0;
    if (std::abs(r - 1.7777) < 0.05) return {"16:9", w, h};
    if (std::abs(r - 0.5625) < 0.06) return {"9:16", w, h};
    if (std::abs(r - 1.0) < 0.1) return {"1:1", w, h};
    const int longer = std::max(w, h);
    // For example, 3840 x 1610 has factor 2 and becomes 1920 x 805, and the odd height is then
    // raised to 806.
    if (longer > 1920) {
        const double f = double(longer) / 1920.0;
        w = int(double(w) / f);
        h = int(double(h) / f);
        w += w % 2;
        h += h % 2;
    }
    return {"_Custom", w, h};
}

// The layer's length in source frames, rounded down: 10 seconds at 29.97 fps count as 299. ReSolve
// compares this number to tell whether the sampled views still fit.
int SFMUpdater::FrameCount() const {
    if (!video_ || !video_->TimeLine) return 0;
    return int(video_->AssetVideo ? video_->AssetVideo->FPS * (video_->TimeLine->End - video_->TimeLine->Start) : 0.0f);
}

// The prop and the layer are kept as plain pointers, so both must outlive the run and any later
// ReSolve or Update.
bool SFMUpdater::Begin(Data::DataCameraTracker& data, NodeMediaVideo& video, Sampling sampling) {
    Release(true);
    if (!video.AssetVideo || video.AssetVideo->Width <= 0) {
        Engine::Log::Error("camera solve: the layer has no video");
        return false;
    }
    data_ = &data;
    video_ = &video;
    sampling_ = sampling;
    ClearToolMarks();
    const float res = video.AssetVideo->Res > 0.0f ? video.AssetVideo->Res : 1.0f;
    shortSide_ = int(float(std::min(video.AssetVideo->Width, video.AssetVideo->Height)) / res);
    const int b = TargetShortSide(sampling.resolution);
    // The scale never enlarges: a short side of 2160 with target 720 gives 0.333, while a short
    // side of 480 with target 520 gives 1.
    const float scale = std::clamp(float(std::min(b, shortSide_)) / float(shortSide_), 0.0001f, 1.0f);
    // Opened once only to learn the decoded size, which the native context and the mask targets
    // need before sampling begins; the worker opens its own decoder.
    qv_vdec* probe = qv_vdec_open(video.GetAssetPath().c_str(), scale, 0);
    qv_video_info info{};
    if (!probe || !qv_vdec_info(probe, &info)) {
        qv_vdec_close(probe);
        Engine::Log::Error("camera solve: can't open the layer's video");
        return false;
    }
    qv_vdec_close(probe);
    decodedW_ = info.width;
    decodedH_ = info.height;
    rotation_ = info.rotation;
    auto focal = data.Get<Data::PFloat>("_focal_length");
    const float f = (focal ? focal->Eval(0.0f) : 1.0f) * float(std::min(b, shortSide_));
    // The worker holds a copy of this pointer, so the context is freed when the last holder lets
    // go, not while a solve still reads it.
    context_ = std::shared_ptr<qv_sfm>(qv_sfm_init(decodedW_, decodedH_, rotation_, f), qv_sfm_free);
    if (!context_) return false;
    Engine::Log::Info(Format("Begin SfM:\nWidth:%.0f,Height:%.0f,FPS:%g", decodedW_, decodedH_, info.fps));
    mask_.reset();
    if (data.EnableMasking()) {
        mask_ = std::make_shared<MaskRequest>();
        // Both have the decoded frame's size, so the bytes read back match the size the worker
        // checks for.
        maskTarget_ = Renderer::RenderManager::CreateRT(decodedW_, decodedH_);
        maskTex_ = Engine::Texture2D::Create(decodedW_, decodedH_, Engine::TextureFormat::RGBA8);
    }
    lastFrames_ = FrameCount();
    StartRun(true);
    return true;
}

void SFMUpdater::StartRun(bool sample) {
    // The number is captured by the worker and compared in Update, which is how a result from an
    // older run is recognised.
    const int generation = ++generation_;
    progress_.store(0.0f);
    sampled_.store(0);
    reported_ = 0;
    // Parameters are evaluated here and copied into the worker's function, so the worker never
    // touches the prop or the layer.
    auto focalParam = data_->Get<Data::PFloat>("_focal_length");
    auto overlapParam = data_->Get<Data::PFloat>("_advance_settings/_contiguous_overlap_count");
    auto matchParam = data_->Get<Data::PFloat>("_advance_settings/_match_dist");
    const int b = TargetShortSide(sampling_.resolution);
    const float focal = (focalParam ? focalParam->Eval(0.0f) : 1.0f) * float(b);
    const int overlap = overlapParam ? int(overlapParam->Eval(0.0f)) : 5;
    const float match = matchParam ? matchParam->Eval(0.0f) : 0.5f;
    const int k = FrameStep(sampling_.fps);
    const std::string path = video_->GetAssetPath();
    const float scale = std::clamp(float(std::min(b, shortSide_)) / float(std::max(1, shortSide_)), 0.0001f, 1.0f);
    const double start = video_->TimeLine ? video_->TimeLine->Start : 0.0;
    const double end = video_->TimeLine ? video_->TimeLine->End : 0.0;
    // With 300 frames and a step of 2, 150 views are expected. The minimum of 1 keeps the progress
    // division below defined for very short clips.
    const int expected = std::max(1, int(double(lastFrames_) / k));
    std::shared_ptr<qv_sfm> context = context_;
    std::map<int, double> known = timeMap_;
    std::shared_ptr<MaskRequest> masks = mask_;
    state_.Reset(sample ? "_Fetch" : "_WaitSolving");
    task_.Run([this, generation, sample, context, path, scale, start, end, k, expected, focal, overlap, match, known,
               masks](std::stop_token stop) {
        auto run = std::make_shared<Run>();
        run->generation = generation;
        run->timeMap = known;
        if (sample) {
            // New sampling numbers its views from 0 again, so old times must go. A solve on
            // existing views keeps the known times, because their indices are unchanged.
            run->timeMap.clear();
            qv_vdec* d = qv_vdec_open(path.c_str(), scale, 0);
            qv_video_info info{};
            qv_vdec_info(d, &info);
            double ft = -1.0;
            const std::uint8_t* frame = d ? qv_vdec_seek(d, start, 1, &ft) : nullptr;
            for (int index = 0; frame && ft < end && !stop.stop_requested(); ++index) {
                std::vector<std::uint8_t> rgba;
                if (masks) {
                    // The worker publishes the frame's time and sleeps until ServeMask answers.
                    // Waiting on the stop token lets a cancel wake it, and the loop then ends
                    // without adding this frame.
                    std::unique_lock waiting(masks->m);
                    masks->time = ft;
                    masks->pending = true;
                    masks->served = false;
                    if (!masks->cv.wait(waiting, stop, [&] { return masks->served; })) break;
                    rgba = std::move(masks->rgba);
                }
                // A mask counts only with exactly four bytes per pixel. If drawing or reading back
                // failed, the buffer is empty and the frame is added unmasked.
                const bool masked = rgba.size() == size_t(info.width) * size_t(info.height) * 4;
                qv_sfm_addview(context.get(), frame, masked ? rgba.data() : nullptr, masked ? 1 : 0, index, info.width,
                               info.height);
                // The index counts sampled views, not video frames: with a step of 2, view 3 is
                // the sixth frame after the first. Solved cameras refer to their time through this
                // number.
                run->timeMap[index] = ft;
                sampled_.store(index + 1);
                // Sampling fills the first half of the range: 75 of 150 expected views give 0.25.
                // The cap holds it at 0.5 if more views arrive than expected.
                progress_.store(0.5f * std::min(1.0f, float(index + 1) / float(expected)));
                // Frames between samples are still decoded one by one; a null frame ends both
                // loops.
                for (int s = 0; s < k && frame; ++s) frame = qv_vdec_next(d, &ft);
            }
            qv_vdec_close(d);
        }
        if (!stop.stop_requested()) {
            run->error = qv_sfm_solve_camera(context.get(), focal, overlap, match, 0.6f, 0, 5);
            run->cameras.resize(size_t(qv_sfm_camera_count(context.get())));
            run->points.resize(size_t(qv_sfm_point_count(context.get())));
            qv_sfm_retrieve_cameras(context.get(), run->cameras.data(), int(run->cameras.size()), &run->focal,
                                    &run->width, &run->height);
            qv_sfm_retrieve_points(context.get(), run->points.data(), int(run->points.size()));
        }
        std::lock_guard guard(lock_);
        finished_ = std::move(run);
    });
}

// The main thread's half of the mask exchange. It returns at once when nothing is pending, so it
// can be called in every step.
void SFMUpdater::ServeMask() {
    if (!mask_ || !data_) return;
    double time = 0.0;
    {
        // The lock covers only the copy of the time. Drawing happens without it, which is fine for
        // the request because the worker sleeps until served is set.
        std::lock_guard guard(mask_->m);
        if (!mask_->pending) return;
        time = mask_->time;
    }
    std::vector<std::uint8_t> rgba;
    if (maskTarget_ && maskTex_) {
        Renderer::RenderManager::BeginRender();
        data_->RenderMask(maskTarget_, float(time), rotation_);
        Renderer::RenderManager::EndRender();
        if (Engine::ReadBack::ReadPixels(maskTarget_, *maskTex_)) rgba = maskTex_->RawData();
    }
    {
        std::lock_guard guard(mask_->m);
        // An empty buffer is handed over too, since the worker would otherwise wait until the run
        // is cancelled.
        mask_->rgba = std::move(rgba);
        mask_->pending = false;
        mask_->served = true;
    }
    mask_->cv.notify_all();
}

void SFMUpdater::ReportProgress() {
    const std::string& state = state_.CurrentState();
    if (state == "_Fetch") {
        const int sampled = sampled_.load();
        // Several views may arrive between two steps, and only the newest is reported: going from
        // 4 to 7 views makes one call with index 6.
        if (sampled > reported_ && Editor().UpdateProgress)
            Editor().UpdateProgress(sampled - 1, float(FrameStep(sampling_.fps)));
        reported_ = sampled;
    } else if (state == "_WaitSolving") {
        if (Editor().SetSolvingProgress) Editor().SetSolvingProgress();
        SetToolState(ToolState::Solving);
    }
}

// Masks are served before the result is looked for, because a masked run cannot advance without
// them.
void SFMUpdater::Update() {
    if (!IsTracking()) return;
    ServeMask();
    // Progress reaches 0.5 once the expected number of views has been added, which marks the end
    // of the sampling stage.
    if (state_.CurrentState() == "_Fetch" && progress_.load() >= 0.5f) state_.Reset("_WaitSolving");
    ReportProgress();
    std::shared_ptr<Run> run;
    {
        std::lock_guard guard(lock_);
        // Moving the pointer out empties the slot, so an outcome is handled once.
        run = std::move(finished_);
    }
    if (!run) {
        if (context_ && state_.CurrentState() == "_WaitSolving")
            progress_.store(std::max(progress_.load(), 0.5f + 0.5f * qv_sfm_progress(context_.get())));
        return;
    }
    // A run replaced by a newer one, or cancelled, never writes.
    if (run->generation != generation_.load()) return;
    // Reset before storing, so that hooks called from Store already see IsTracking as false.
    state_.Reset("_None");
    Store(*run);
}

void SFMUpdater::Store(const Run& run) {
    lastError_ = run.error;
    timeMap_ = run.timeMap;
    // A usable solve needs a non-negative error, at least four cameras and at least one point.
    // Otherwise the tracker prop's previous record is dropped as well.
    const bool ok = run.error >= 0.0 && run.cameras.size() > 3 && !run.points.empty();
    RefreshEditorLater();
    if (!ok) {
        data_->SfmData.reset();
        SetToolState(ToolState::Failed);
        return;
    }
    SetToolState(ToolState::Success);
    std::vector<std::shared_ptr<Data::QVSfMCamera>> cameras;
    for (const auto& c : run.cameras) {
        auto cam = std::make_shared<Data::QVSfMCamera>();
        cam->frame = c.frame;
        cam->rx = c.rx;
        cam->ry = c.ry;
        cam->rz = c.rz;
        cam->rw = c.rw;
        cam->x = c.x;
        cam->y = c.y;
        cam->z = c.z;
        cameras.push_back(std::move(cam));
    }
    std::vector<std::shared_ptr<Data::QVSfMPoint3D>> points;
    for (const auto& p : run.points) {
        auto pt = std::make_shared<Data::QVSfMPoint3D>();
        pt->frame = p.frame;
        pt->x = p.x;
        pt->y = p.y;
        pt->z = p.z;
        pt->RMSE = p.rmse;
        points.push_back(std::move(pt));
    }
    const int k = FrameStep(sampling_.fps);
    const int expected = int(float(FrameCount()) / float(k));
    // The share of expected views that got a camera: 120 cameras for 150 views give 0.8.
    const double completeness = expected > 0 ? std::clamp(double(cameras.size()) / expected, 0.0, 1.0) : 0.0;
    // Counted now because both vectors are moved into the record next.
    const size_t cameraCount = cameras.size(), pointCount = points.size();
    data_->SfmData = std::make_shared<Data::SfmData>(std::move(points), std::move(cameras), video_->UID, run.timeMap,
                                                     run.error, completeness, run.focal, 2.0f * float(run.width),
                                                     2.0f * float(run.height));
    Engine::Log::Info(
        Format("Solve Succeed:\nPoses:%.0f,Points:%.0f,", double(cameraCount), double(pointCount), 0) +
        Format("Width:%g,Height:%g,Error%g", data_->SfmData->SensorWidth, data_->SfmData->SensorHeight, run.error));
    auto& project = OpenProject::Current();
    if (project.Root) {
        // The root's settings share the very record the prop holds, not a copy.
        if (auto settings = project.Root->GetProp<Data::Data3DSettings>()) settings->SfmData = data_->SfmData;
        if (auto setting = project.Root->GetProp<Data::DataProjectSetting>()) {
            const ClipSize size = SettingsForClip(decodedW_, decodedH_, rotation_);
            if (auto preset = setting->Get<Data::PEnumConst>("_resolution_preset")) {
                for (size_t i = 0; i < preset->Enums.size(); ++i)
                    if (preset->Enums[i].rfind(size.preset, 0) == 0) preset->Set(float(i), true);
            }
            if (size.preset == "_Custom")
                if (auto res = setting->Get<Data::PResConst>("_resolution")) {
                    res->SetWidth(float(size.width));
                    res->SetHeight(float(size.height));
                }
            if (auto fps = setting->Get<Data::PFloatConst>("_fps"); fps && video_->AssetVideo)
                fps->Set(video_->AssetVideo->FPS, true);
        }
    }
    // Cached frames were drawn without the new solve and have to go before the layer is redrawn.
    Logic::Playback::ClearFrameCache();
    video_->Draw(-1, true);
    if (auto& refresh = PlaybackServices::Get().RefreshTool) refresh(-1.0f);
    ClearToolMarks();
}

void SFMUpdater::RemovePoints(const std::vector<int>& indices, float threshold) {
    // Refused during a run, because the worker is using the same native context.
    if (indices.empty() || !context_ || IsTracking()) return;
    qv_sfm_remove_points(context_.get(), indices.data(), int(indices.size()), threshold);
}

void SFMUpdater::ReSolve() {
    if (!data_ || !video_ || IsTracking()) return;
    // Views in the context stay valid while the frame count is unchanged, so only the solve is
    // repeated.
    if (context_ && FrameCount() == lastFrames_) {
        StartRun(false);
        return;
    }
    // The old record is dropped and the panel told at once, since the new result comes only after
    // sampling and solving.
    data_->SfmData.reset();
    if (Editor().Refresh) Editor().Refresh();
    Begin(*data_, *video_, sampling_);
}

void SFMUpdater::Release(bool releaseContext) {
    // The order matters: the number changes first so that a late result no longer matches, the
    // native solve is told to stop, and only then is the task cancelled and its leftover outcome
    // discarded.
    ++generation_; // whatever still runs finishes without writing
    if (context_) qv_sfm_cancel(context_.get());
    task_.Cancel(true);
    {
        std::lock_guard guard(lock_);
        finished_.reset();
    }
    state_.Reset("_None");
    // With false, the context, its views and their times survive for another solve.
    if (releaseContext) {
        context_.reset();
        timeMap_.clear();
        mask_.reset();
        Renderer::RenderManager::DestroyRT(maskTarget_);
        maskTex_.reset();
    }
}

void SFMUpdater::Stop(bool refreshEditor) {
    Release(true);
    if (!refreshEditor) return;
    SetToolState(ToolState::Success);
    RefreshEditorLater();
}

} // namespace Quorvel::Logic
