#include "model/nodes/media/NodeMediaVideo.h"

#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/Env.h"
#include "engine/base/Numbers.h"
#include "engine/log/Log.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetVideo.h"
#include "media/props/DataAudio.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/draw/DataTexSource.h"
#include "model/nodes/draw/DataTimeEffect.h"
#include "model/nodes/media/DataSpeedRamp.h"
#include "model/nodes/media/DataTimeRemap.h"
#include "model/nodes/media/MediaAssetCodec.h"
#include "model/nodes/media/MediaLayerServices.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Logic {

QV_SERIAL_REGISTER(NodeMediaVideo, "Quorvel.Logic.NodeMediaVideo", NodeMedia) {
    b.Field("OFUsage", &NodeMediaVideo::OFUsage);
    b.Field("OFPreview", &NodeMediaVideo::OFPreview);
    b.Field("OFRemoveDuplicate", &NodeMediaVideo::OFRemoveDuplicate);
    b.Field("OFGPU", &NodeMediaVideo::OFGPU);
    b.Field("OFHD", &NodeMediaVideo::OFHD);
    b.Field("OFDeGhost", &NodeMediaVideo::OFDeGhost);
    b.Field("OFDenoise", &NodeMediaVideo::OFDenoise);
    b.Field("OFMBDirection", &NodeMediaVideo::OFMBDirection);
    b.Field("OFLength", &NodeMediaVideo::OFLength);
    b.Field("OFDispersion", &NodeMediaVideo::OFDispersion);
    b.Field("OFMotionSensitivity", &NodeMediaVideo::OFMotionSensitivity);
    b.Field("OFSmooth", &NodeMediaVideo::OFSmooth);
    b.Field("TimeInterp", &NodeMediaVideo::TimeInterp);
    b.Field("AssetVideo", &NodeMediaVideo::AssetVideo);
    b.Field("TexSource", &NodeMediaVideo::TexSource);
    b.Field("_lastPlayTime", &NodeMediaVideo::lastPlayTime_);
}

namespace {
bool IsMINIMode() { return OpenProject::Current().Context && OpenProject::Current().Context->IsMINI(); }
bool IsExportRunning() { return NodeServices::Get().IsExporting(); }
} // namespace

NodeMediaVideo::NodeMediaVideo() = default;

NodeMediaVideo::NodeMediaVideo(std::shared_ptr<Native::QVAssetVideo> video, std::shared_ptr<Native::QVAssetAudio> audio)
    : NodeMedia(ENode::Normal) {
    AssetVideo = std::move(video);
    AssetAudio = std::move(audio);
    TexSource = std::make_shared<Data::DataTexSource>(this, AssetVideo);
    BindAsset();
}

NodeMediaVideo::~NodeMediaVideo() {
    // The asset may outlive the layer (undo entries, copies): it must not call back into it.
    if (AssetVideo && AssetVideo->Node == this) {
        AssetVideo->Node = nullptr;
        AssetVideo->MapbackTime = nullptr;
    }
}

void NodeMediaVideo::OnConstructed() {
    NodeMedia::OnConstructed();
    if (AssetAudio) {
        Props->push_back(std::make_shared<Data::DataAudio>(this, AssetAudio));
        BindAudioVolume();
    }
}

void NodeMediaVideo::BindAsset() {
    if (!AssetVideo) return;
    AssetVideo->Node = this;
    AssetVideo->TimeInterp = static_cast<Native::QVAssetVideo::ETimeInterpolation>(TimeInterp);
    AssetVideo->MapbackTime = [this](float wtime) {
        return static_cast<double>(MapbackTime(wtime - GetTimeLinePos()));
    };
}

bool NodeMediaVideo::OnFixRef(std::string* error) {
    if (!NodeMedia::OnFixRef(error)) return false;
    if (AssetVideo) AssetVideo->Res = 1.0f;
    AssetPreview.reset();
    lastPlayTime_ = kNoPlayTime;
    if (!TexSource) TexSource = std::make_shared<Data::DataTexSource>(this, AssetVideo);
    TexSource->OnFixRef(this);
    TexSource->SetAsset(AssetVideo);
    BindAsset();
    BindAudioVolume();
    if (auto audio = GetProp<Data::DataAudio>()) audio->SetAsset(AssetAudio);
    return true;
}

void NodeMediaVideo::ResetRT(bool highres) {
    NodeMedia::ResetRT(highres);
    if (AssetVideo) AssetVideo->OnResetRes();
}

std::vector<Node::PropPtr> NodeMediaVideo::GetRenderProperties(bool includeTransform) {
    auto list = NodeMedia::GetRenderProperties(includeTransform);
    if (TexSource) list.insert(list.begin(), TexSource);
    return list;
}

void NodeMediaVideo::Release() {
    NodeMedia::Release();
    if (!AssetVideo || !AssetVideo->Handle()) return;
    AssetVideo->Dispose();
    if (AssetAudio) AssetAudio->Dispose();
    if (AssetPreview) AssetPreview->Dispose();
}

void NodeMediaVideo::ReleasePastEnd() {
    if (!AssetVideo || !AssetVideo->Handle()) return;
    AssetVideo->Dispose();
    lastPlayTime_ = kNoPlayTime;
}

// ---------------------------------------------------------------- media time

float NodeMediaVideo::FetchMediaTime(float time) {
    if (auto remap = GetProp<Data::DataTimeRemap>(true)) {
        const float duration = AssetVideo ? AssetVideo->Duration : 0.0f;
        return remap->ValueAt(time) * duration * TimeLine->Stretch;
    }
    if (auto ramp = GetProp<Data::DataSpeedRamp>()) return ramp->MapTime(time);
    return time;
}

float NodeMediaVideo::MapbackTime(float time) {
    if (auto remap = GetProp<Data::DataTimeRemap>(true)) {
        const float duration = AssetVideo ? AssetVideo->Duration : 0.0f;
        return remap->ValueAt(time) * duration;
    }
    if (auto ramp = GetProp<Data::DataSpeedRamp>()) return ramp->MapTime(time);
    return time / TimeLine->Stretch;
}

void NodeMediaVideo::Fetch(float wtime) {
    if (!TimeInRange(wtime, true)) return;
    ResetTimeData(wtime);
    if (!AssetVideo) return;
    const float t = FetchMediaTime(CCurTime);
    const float d = GetTimeLineDuration();
    const float f = ProjectConfig::Instance().FPS();
    if (t >= d) return;
    if (t <= -0.5f / f) {
        lastPlayTime_ = kNoPlayTime;
        return;
    }
    // A decoder freed past the layer's end during an export opens again when it is needed.
    if (!AssetVideo->Handle()) {
        if (AssetVideo->LinkBroken || AssetVideo->AbsolutePath.empty()) return;
        const std::string path = AssetVideo->AbsolutePath;
        if (!AssetVideo->Init(path)) return;
        BindAsset();
        lastPlayTime_ = kNoPlayTime;
    }
    const float a = std::clamp(t, 0.0f, d);
    const float p = lastPlayTime_;
    if (std::fabs(p - a) <= std::numeric_limits<float>::denorm_min()) return;
    const float stretch = TimeLine->Stretch;
    if (a > p && a - p <= 4.0f / f) {
        auto effect = FirstTimeEffect();
        if (!Hided && effect && !effect->Hided && TimeInterp == ETimeInterpolation::FrameSampling) {
            AssetVideo->TimeWarp(a / stretch, *effect);
            lastPlayTime_ = a;
            return;
        }
        lastPlayTime_ = AssetVideo->NextFrame(a / stretch) ? kNoPlayTime : a;
        return;
    }
    lastPlayTime_ = AssetVideo->SeekTo(a / stretch, p > a) ? kNoPlayTime : a;
}

void NodeMediaVideo::ShutDownFetching() {
    if (AssetVideo) AssetVideo->ShutDownTask(false);
}

bool NodeMediaVideo::IsLoading() {
    return (AssetAudio && AssetAudio->IsLoading()) || (AssetVideo && AssetVideo->IsLoading());
}

bool NodeMediaVideo::RefreshNativeTex(float time) { return !AssetVideo || AssetVideo->RefreshNativeTex(time); }

bool NodeMediaVideo::TimeInterpolation(float time) {
    if (!AssetVideo) return true;
    AssetVideo->TimeInterp = static_cast<Native::QVAssetVideo::ETimeInterpolation>(TimeInterp);
    return AssetVideo->TimeInterpolation(time);
}

void NodeMediaVideo::ResetTimeLineData() { ResetTimeLineTo(AssetVideo ? AssetVideo->Duration : 0.0f); }

std::string NodeMediaVideo::GetAssetPath() const { return AssetVideo ? AssetVideo->Path() : ""; }

void NodeMediaVideo::SetAssetPath(const std::string& path) {
    for (Native::QVAsset* a :
         {static_cast<Native::QVAsset*>(AssetVideo.get()), static_cast<Native::QVAsset*>(AssetAudio.get())}) {
        if (!a) continue;
        a->AbsolutePath = path;
        if (path.empty()) a->LinkBroken = true;
    }
}

glm::vec2 NodeMediaVideo::SourceSize() const {
    if (!AssetVideo) return glm::vec2(0.0f);
    const glm::vec2 s(static_cast<float>(AssetVideo->Width), static_cast<float>(AssetVideo->Height));
    return AssetVideo->Rotation == 90 || AssetVideo->Rotation == 270 ? glm::vec2(s.y, s.x) : s;
}

// ---------------------------------------------------------------- thumbnails

bool NodeMediaVideo::InitPreviewData(int count, const Native::QVAssetVideo* refVideo, const std::string& path) {
    if (AssetPreview) return false;
    float res = 0.1f;
    if (refVideo && refVideo->Handle()) {
        const float side = static_cast<float>(std::min(refVideo->Width, refVideo->Height));
        res = std::clamp(side > 0.0f ? 64.0f / side : 1.0f, 0.0001f, 1.0f);
    }
    AssetPreview = std::make_shared<Native::QVAssetVideo>(res, nullptr);
    AssetPreview->Init(path);
    const size_t bytes = static_cast<size_t>(std::max(0, AssetPreview->Width)) *
                         static_cast<size_t>(std::max(0, AssetPreview->Height)) * 3;
    auto& raw = AssetPreview->RawPreviewDatas;
    if (raw.size() != static_cast<size_t>(std::max(0, count)))
        raw.assign(static_cast<size_t>(std::max(0, count)), std::vector<std::uint8_t>(bytes));
    return true;
}

void NodeMediaVideo::RetrievePreviewFrames(int count, float start, float end, std::function<void()> callback) {
    if (!AssetPreview) {
        if (callback) callback();
        return;
    }
    AssetPreview->RetrievePreviewFrames(count, start, end, std::move(callback));
}

// ---------------------------------------------------------------- in-between settings

bool NodeMediaVideo::InEstimate() const { return MediaLayerServices::Get().OpticalFlowPanelOpen(); }
bool NodeMediaVideo::InPreview() const { return !IsExportRunning() && !InEstimate(); }

bool NodeMediaVideo::DoFrameMixInMB() const {
    return OFRemoveDuplicate == ESwitch::On || TimeLine->Stretch > 1.2f || HasProp<Data::DataTimeRemap>(true) ||
           HasProp<Data::DataSpeedRamp>(true);
}

bool NodeMediaVideo::IsGPUAccelerated() const {
    if (OFUsage != EOpticalFlowUsage::MotionBlur) return false;
    if (IsMINIMode()) return !Env::IsAndroid();
    return OFGPU == ESwitch::On;
}

bool NodeMediaVideo::DoOpticalFlow() const {
    return TimeInterp == ETimeInterpolation::OpticalFlow && (IsExportRunning() || IsMINIMode() || DoOFPreview());
}

bool NodeMediaVideo::RemoveDuplicate() const {
    return OFRemoveDuplicate == ESwitch::On ||
           (IsMINIMode() && IsExportRunning() && OFUsage == EOpticalFlowUsage::FrameMix);
}

int NodeMediaVideo::GetOpticalFlowGPULevels() const {
    if (IsGPUAccelerated()) return 4;
    Engine::Log::Error("should not call here");
    return 1;
}

float NodeMediaVideo::GetOpticalFlowRatio() const {
    float target;
    if (InPreview()) target = 128.0f;
    else if (OFUsage == EOpticalFlowUsage::MotionBlur) target = OFHD == ESwitch::On ? 300.0f : 200.0f;
    else if (IsMINIMode()) target = 160.0f;
    else target = OFHD == ESwitch::On ? 400.0f : 250.0f;
    const int side = AssetVideo ? std::min(AssetVideo->Width, AssetVideo->Height) : 0;
    if (side <= 0) return 1.0f;
    return std::clamp(target / static_cast<float>(side), 0.01f, 1.0f);
}

void NodeMediaVideo::GetOpticalFlowRes(int& w, int& h) const {
    const float ratio = GetOpticalFlowRatio();
    w = Engine::SaturateToInt(std::trunc(ratio * static_cast<float>(AssetVideo ? AssetVideo->Width : 0)));
    h = Engine::SaturateToInt(std::trunc(ratio * static_cast<float>(AssetVideo ? AssetVideo->Height : 0)));
    if (w % 2 != 0) ++w;
    if (h % 2 != 0) ++h;
}

float NodeMediaVideo::GetOFAlpha() const {
    if (IsMINIMode()) return OFUsage == EOpticalFlowUsage::MotionBlur ? 0.012f : 0.005f;
    if (OFMotionSensitivity < 0.0f) return 0.02f;
    return 0.02f - 0.018f * std::min(OFMotionSensitivity, 1.0f);
}

int NodeMediaVideo::GetMinWidth() const { return OFUsage == EOpticalFlowUsage::MotionBlur ? 24 : 32; }

int NodeMediaVideo::GetOutterIterCount() const {
    if (InPreview()) return 3;
    return OFUsage == EOpticalFlowUsage::MotionBlur ? 5 : 6;
}

int NodeMediaVideo::GetCgIterCount() const { return InPreview() ? 10 : 20; }

Native::OFParams NodeMediaVideo::GetOFParams() const {
    Native::OFParams p;
    p.OuterFPIterations = GetOutterIterCount();
    p.CGIterations = GetCgIterCount();
    p.Ratio = 0.5f;
    p.Smoothness = 0.15f;
    p.Alpha = GetOFAlpha();
    p.MinWidth = GetMinWidth();
    GetOpticalFlowRes(p.w, p.h);
    const bool blur = OFUsage == EOpticalFlowUsage::MotionBlur;
    const float s = blur ? std::clamp(OFSmooth, 0.0f, 1.0f) : std::min(OFSmooth * OFSmooth, 1.0f);
    // The short side over five in whole pixels, as the flow's kernel sizes are counted.
    const int fifth = std::min(p.w, p.h) / 5;
    p.Gaussian = Engine::SaturateToInt(std::trunc(static_cast<float>(fifth - 2) * s + 2.0f));
    if (IsMINIMode()) p.Gaussian = blur ? 9 : 0;
    p.ShowDebug();
    return p;
}

} // namespace Quorvel::Logic
