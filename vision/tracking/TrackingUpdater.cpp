/*
 * Follows a region through a video as a loop of two states. Begin opens a scaled-down decoder and
 * a tracker, prepares the record and enters _Fetch. _Fetch decodes one frame and draws the
 * viewport and the mask; _Track hands frame and mask to a worker, then appends the measured motion
 * and moves the time on. The loop runs as long as Update is called, until the clip ends, the
 * measurement fails or Stop is called. Frame bytes, mask and parameters are shared with the
 * worker, and result_ tells the main thread when they are free again.
 */
#include "vision/tracking/TrackingUpdater.h"

#include <algorithm>
#include <cmath>

#include "engine/gpu/ReadBack.h"
#include "engine/log/Log.h"
#include "media/QVAssetVideo.h"
#include "media/QVTracker.h"
#include "model/OpenProject.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "model/playback/FetchManager.h"
#include "model/playback/PlaybackServices.h"
#include "model/params/PPath.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "engine/serial/TypeInfo.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/playback/Playback.h"
#include "render/IRenderProperty.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"
#include "vision/preview/FramePreview.h"
#include "vision/tracking/DataTracker.h"

namespace Quorvel::Logic {

namespace {
// Counts the running tracks of all updaters. Begin adds one after its last early return and
// Release takes it back, so a failed Begin leaves it unchanged.
std::atomic<int> g_running{0};

// Shape masks cut the layer themselves; they never show an inner mask's work.
bool IsShapeMask(const Data::NData& prop) {
    // Walks up the base classes, so a type derived from the shape mask is recognised too.
    for (const Engine::Serial::TypeInfo* t = &prop.GetTypeInfo(); t; t = t->Base())
        if (t->ShortName() == "DataShapeMask") return true;
    return false;
}
} // namespace

// A handler returns the name of the state to go to; returning its own name means it is still
// waiting.
TrackingUpdater::TrackingUpdater() {
    state_.RegisterState("_None", [](StateProcess&) { return std::string("_None"); });
    state_.RegisterState("_Fetch", [this](StateProcess& s) { return Fetch(s); });
    state_.RegisterState("_Track", [this](StateProcess& s) { return Track(s); });
    state_.Reset("_None");
}

// Release and not Stop: the resources go, but the layer is not moved, so neither data_ nor video_
// is used here.
TrackingUpdater::~TrackingUpdater() {
    if (Running()) Release();
}

TrackingUpdater& TrackingUpdater::Main() {
    static TrackingUpdater updater;
    return updater;
}

bool TrackingUpdater::IsTracking() { return g_running.load() > 0; }

bool TrackingUpdater::Running() const { return state_.CurrentState() != "_None"; }

// Falls linearly from 0.9 at tolerance 0 to 0.1 at 1: a tolerance of 0.5 gives 0.9 - 0.8 x 0.5 =
// 0.5. Negative values count as 0, values above 1 as 1.
float TrackingUpdater::MinCorrelation(float tolerance) {
    if (tolerance < 0.0f) return 0.9f;
    return 0.9f + (0.1f - 0.9f) * std::min(tolerance, 1.0f);
}

// A 10 s layer tracked from 4 s stands at (7 - 4) / (10 - 4) = 0.5 when it reaches 7 s. A start at
// or past the layer's end gives 1 and avoids the division by zero.
float TrackingUpdater::Progress() const {
    if (!Running() || !video_) return lastProgress_;
    const float span = video_->GetTimeLineDuration() - startTime_;
    return span > 0.0f ? std::clamp((curTime_ - startTime_) / span, 0.0f, 1.0f) : 1.0f;
}

bool TrackingUpdater::Begin(Data::DataTracker& data, NodeMediaVideo& video) {
    if (Running()) {
        Engine::Log::Error("a track already runs");
        return false;
    }
    auto& layerVideo = video.AssetVideo;
    // Width and Height are divided by Res to get the full size: 960 x 540 at Res 0.5 has a short
    // side of 1080, so f is 512 / 1080, about 0.47. The upper clamp keeps small videos from being
    // enlarged.
    const float layerRes = layerVideo && layerVideo->Res > 0.0f ? layerVideo->Res : 1.0f;
    const float shortSide = layerVideo ? float(std::min(layerVideo->Width, layerVideo->Height)) / layerRes : 0.0f;
    const float f = shortSide > 0.0f ? std::clamp(float(kShortSide) / shortSide, 0.0001f, 1.0f) : 1.0f;
    auto decoder = std::make_shared<Native::QVAssetVideo>(f, nullptr);
    if (!decoder->Init(video.GetAssetPath())) {
        Engine::Log::Error("tracking: can't open the layer's video");
        return false;
    }
    // Decoder and tracker stay local until both are usable, so a failure up to here leaves the
    // members as they were.
    auto tracker = std::make_unique<Native::QVTracker>(decoder->Width, decoder->Height, kMaxIterations,
                                                       MinCorrelation(data.Tolerance));
    if (!tracker->Valid()) return false;
    data_ = &data;
    video_ = &video;
    decoder_ = std::move(decoder);
    tracker_ = std::move(tracker);
    frame_ = 0;
    curTime_ = startTime_ = trackedTime_ = video.GetCurTime();
    lastFrameTime_ = -1.0;
    if (!data.TrackingData) data.TrackingData = std::make_shared<Data::DataTracking>();
    auto& record = *data.TrackingData;
    record.Node = &video;
    record.AssetSize = {float(decoder_->Width), float(decoder_->Height)};
    record.NormSize = FramePreview::NormalizedSize(video);
    record.AssetRotation = decoder_->Rotation;
    if (!record.Empty()) record.RemoveAfter(curTime_, true);
    // Asked again because the removal above may have emptied the record. A record that still holds
    // motions keeps its original start position and shape, which its motions build on.
    if (record.Empty()) {
        auto center = data.Get<Data::PVector2>("_shape_center");
        record.StartPos = center ? center->EvalVec2(curTime_) : glm::vec2(0.5f);
        auto type = data.Get<Data::PEnum>("_shape_type");
        record.ShapeType = type ? type->GetEnumStr() : "";
        // A pen-tool region starts at its path's centre on the canvas.
        auto path = data.Get<Data::PPath>("_shape_path");
        const bool pen = record.ShapeType.find("_PenTool") != std::string::npos;
        record.StartPathPos = pen && path ? path->GetCenter(curTime_) : record.StartPos;
    }
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    preview_ = Renderer::RenderManager::CreateRT(w, h);
    // Mask and frame must have the same size, as the tracker reads them together; the preview has
    // the project's size instead.
    maskTarget_ = Renderer::RenderManager::CreateRT(decoder_->Width, decoder_->Height);
    maskTex_ = Engine::Texture2D::Create(decoder_->Width, decoder_->Height, Engine::TextureFormat::RGBA8);
    if (preview_) preview_->SetName("tracking preview");
    if (maskTarget_) maskTarget_->SetName("tracking mask");
    g_running.fetch_add(1);
    state_.Reset("_Fetch");
    RefreshViewer();
    return true;
}

std::string TrackingUpdater::Fetch(StateProcess& s) {
    // The decode is requested once per frame; later steps in this state just poll until it is
    // loaded.
    if (s.OnStep(0)) {
        if (curTime_ < 0.0f || curTime_ >= video_->GetTimeLineDuration() || curTime_ > video_->GetTimeLineEnd()) {
            Engine::Log::Info("tracking finished due to meet time end");
            Stop();
            return "_None";
        }
        const double media = video_->MapbackTime(curTime_);
        if (frame_ == 0) decoder_->SeekTo(media, false);
        else decoder_->NextFrame(media);
    }
    if (decoder_->IsLoading()) return "_Fetch";
    const std::uint8_t* frame = decoder_->dataPtr();
    // Past the clip's last frame the decoder holds that frame again: the clip has ended.
    const bool repeated = frame_ > 1 && decoder_->CurFrameTime() <= lastFrameTime_;
    // This test must come before lastFrameTime_ is overwritten below.
    if (!frame || repeated) {
        Engine::Log::Info("tracking finished due to meet time end");
        Stop();
        return "_None";
    }
    lastFrameTime_ = decoder_->CurFrameTime();
    data_->TrackingData->CurTrackingTime = curTime_;
    // The worker reads this copy, so it does not depend on the decoder's buffer. Three bytes per
    // pixel without row padding: 910 x 512 takes 1,397,760 bytes.
    frameBytes_.assign(frame, frame + size_t(decoder_->Width) * size_t(decoder_->Height) * 3);
    decoder_->RefreshNativeTex(curTime_);
    using Renderer::RenderManager;
    RenderManager::BeginRender();
    RenderToViewport();
    if (maskTarget_) data_->RenderMask(maskTarget_);
    RenderManager::EndRender();
    if (auto& setView = PlaybackServices::Get().SetView) setView(preview_);
    return "_Track";
}

std::string TrackingUpdater::Track(StateProcess& s) {
    auto& record = *data_->TrackingData;
    if (frame_ == 0) {
        // The first frame is the reference; its motion is the identity.
        tracker_->Begin(frameBytes_.data());
        record.Add(std::make_shared<Data::DataMotion>(data_->MotionType, curTime_, Data::WarpParams4{0, 0, 0, 0}));
        trackedTime_ = curTime_;
        // curTime_ stays as it is, so the next fetch asks for the same time again. This is why the
        // repeated-frame test starts at frame_ 2.
        ++frame_;
        return "_Fetch";
    }
    if (s.OnStep(0)) {
        if (!maskTarget_ || !maskTex_ || !Engine::ReadBack::ReadPixels(maskTarget_, *maskTex_)) {
            Engine::Log::Error("tracking: can't read the region's mask");
            Stop();
            return "_None";
        }
        mask_ = maskTex_->RawData();
        // Cleared before the task starts; otherwise the 1 left by the previous frame would pass
        // for this frame's result.
        result_.store(-1);
        // Read here so that the worker never touches the prop.
        const int type = int(data_->MotionType);
        task_.Run([this, type](std::stop_token) {
            float p[4] = {0, 0, 0, 0};
            const bool ok = tracker_->Track(frameBytes_.data(), mask_.data(), type, p);
            if (ok) {
                // The measured frame becomes the reference for the next one, so motions run from
                // frame to frame.
                tracker_->Begin(frameBytes_.data());
                std::copy(p, p + 4, params_);
            }
            // Stored last: a main thread that sees 1 also sees the finished params_, and
            // frameBytes_ is not refilled before then.
            result_.store(ok ? 1 : 0);
        });
        return "_Track";
    }
    const int r = result_.load();
    if (r < 0) return "_Track";
    if (r == 0) {
        Engine::Log::Info("tracking finished due to can't converge");
        Stop();
        return "_None";
    }
    record.Add(std::make_shared<Data::DataMotion>(data_->MotionType, curTime_,
                                                  Data::WarpParams4{params_[0], params_[1], params_[2], params_[3]}));
    // Set before the time advances, so a stop during the next frame returns to this one.
    trackedTime_ = curTime_;
    // At 25 fps the step is 0.04 s; a decoder without a frame rate gets 1/30 s.
    curTime_ += decoder_->FPS > 0.0f ? 1.0f / decoder_->FPS : 1.0f / 30.0f;
    ++frame_;
    RefreshViewer();
    return "_Fetch";
}

void TrackingUpdater::Release() {
    // The worker uses the tracker, the frame and the mask, so it is cancelled before they are
    // freed.
    task_.Cancel(true);
    if (decoder_) decoder_->Dispose();
    decoder_.reset();
    tracker_.reset();
    frameBytes_.clear();
    mask_.clear();
    // The viewport lets go of the preview before the target is destroyed.
    if (auto& setView = PlaybackServices::Get().SetView) setView(nullptr);
    Renderer::RenderManager::DestroyRT(preview_);
    Renderer::RenderManager::DestroyRT(maskTarget_);
    maskTex_.reset();
    // Must precede the reset to _None, since Running reads the state.
    if (Running()) g_running.fetch_sub(1);
    state_.Reset("_None");
}

void TrackingUpdater::Stop() {
    if (!Running()) return;
    // Taken before Release, after which Progress just returns this stored value.
    lastProgress_ = Progress();
    Release();
    if (video_) {
        // The layer shows the last frame whose motion is recorded (a frame being measured when
        // the track stopped is not), so a new track from there continues the chain.
        if (data_ && data_->TrackingData) data_->TrackingData->CurTrackingTime = trackedTime_;
        video_->LocalTime = video_->CCurTime = trackedTime_;
        auto& project = OpenProject::Current();
        Node* selected = project.Context && project.Context->Node ? project.Context->Node.get() : nullptr;
        float p = 0.0f;
        // The indicator takes a fraction of the selected node's duration: local time 3 s of 12 s
        // gives 0.25. Without a selection it goes to 0.
        if (selected && selected->GetTimeLineDuration() > 0.0f)
            p = selected->ToLocalTime(video_->ToWorldTime(video_->LocalTime, true)) / selected->GetTimeLineDuration();
        Logic::Playback::ClearFrameCache();
        if (auto& indicator = PlaybackServices::Get().SetIndicatorPos) indicator(p, false);
        RefreshViewer();
        // The time bar's move may have moved the layer: it shows the last tracked frame.
        video_->LocalTime = video_->CCurTime = trackedTime_;
    }
    // The prop and its layer may go once the track is over.
    data_ = nullptr;
    video_ = nullptr;
}

void TrackingUpdater::RefreshViewer() const {
    if (auto& refresh = PlaybackServices::Get().RefreshTool) refresh(-1.0f);
}

void TrackingUpdater::RenderToViewport() {
    using Renderer::RenderManager;
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd || !preview_ || !decoder_ || !video_ || !data_) return;
    auto tex = decoder_->GetRawTexture();
    if (!tex) return;
    auto transform = video_->Transform();
    const int w = preview_->Width(), h = preview_->Height();
    RenderManager::GetTempRT("Temp", w, h, Engine::FilterMode::Bilinear);
    FramePreview::DrawSource(*cmd, tex, decoder_->Rotation, data_->TrackingData->NormSize, transform.get(), "Temp");
    // The layer's transform at the tracked frame.
    const float local = video_->ToLocalTime(video_->ToWorldTime(curTime_, true));
    RenderManager::GetTempRT("Temp2", w, h, Engine::FilterMode::Bilinear);
    FramePreview::SetPlacement(*cmd, transform.get(), local);
    auto transform2d = RenderManager::GetMat("transform2d");
    std::string final = "Temp2";
    // In canvas space the layer is placed first and the prop works on the placed picture;
    // otherwise the prop works on the layer's own picture, which is placed afterwards.
    if (data_->TransformSpace() == Data::ETransformSpace::Canvas) {
        cmd->Blit("Temp", "Temp2", transform2d);
        // Temp gets the placed picture up front, so the result is right even when no prop uses the
        // mask.
        Renderer::RenderCommand::Copy("Temp2", "Temp");
        ApplyMaskedProp("Temp2", "Temp", w, h);
        final = "Temp";
    } else {
        ApplyMaskedProp("Temp", "Temp", w, h);
        // Set again because the prop's drawing may have changed the placement values.
        FramePreview::SetPlacement(*cmd, transform.get(), local);
        cmd->Blit("Temp", "Temp2", transform2d);
    }
    FramePreview::BlendToOutput(*cmd, final, preview_);
    RenderManager::ReleaseTempRT("Temp");
    RenderManager::ReleaseTempRT("Temp2");
}

// Leaves the target untouched when no prop matches; callers rely on it already holding the
// unmodified picture.
void TrackingUpdater::ApplyMaskedProp(const std::string& source, const std::string& into, int w, int h) {
    auto* layer = video_;
    if (!layer) return;
    for (const auto& prop : layer->GetRenderProperties(true)) {
        if (!prop || !prop->HasMask() || !prop->UseMask || prop->GetMask().get() != data_) continue;
        if (IsShapeMask(*prop)) continue;
        auto rp = std::dynamic_pointer_cast<Renderer::IRenderProperty>(prop);
        if (!rp) continue;
        // Drawing through Temp3 lets source and target be the same texture, as in the layer-space
        // call.
        Renderer::RenderManager::GetTempRT("Temp3", w, h, Engine::FilterMode::Bilinear);
        Renderer::RenderCommand::Create(rp->GetCommand(), rp)->Render(source, "Temp3");
        Renderer::RenderCommand::Copy("Temp3", into);
        Renderer::RenderManager::ReleaseTempRT("Temp3");
        return;
    }
}

void TrackingUpdater::Update() {
    if (Running()) state_.Update();
}

} // namespace Quorvel::Logic
