#include "model/nodes/media/NodeMedia.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "media/QVAssetAudio.h"
#include "media/props/DataAudio.h"
#include "media/props/DataAudioFilter.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/TimeMath.h"
#include "model/nodes/media/MediaAssetCodec.h"
#include "model/params/PFloat.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Logic {

QV_SERIAL_REGISTER(NodeMedia, "Quorvel.Logic.NodeMedia", Node) { b.Field("AssetAudio", &NodeMedia::AssetAudio); }

namespace {
// Clamp that lets the lower bound win when the bounds cross (a window shorter than the minimum).
float ClampLowFirst(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
} // namespace

NodeMedia::NodeMedia() = default;
NodeMedia::NodeMedia(ENode type) : Node(type) {}
NodeMedia::~NodeMedia() = default;

void NodeMedia::OnConstructed() { Node::OnConstructed(); }

EMedia NodeMedia::GetMediaType() const {
    if (IsKind(this, kNodeMediaVideo)) return EMedia::Video;
    if (IsKind(this, kNodeMediaImage)) return EMedia::Image;
    if (IsKind(this, kNodeMediaAudio)) return EMedia::Audio;
    return EMedia::Unknow;
}

void NodeMedia::ResetTimeLineTo(float duration) {
    auto& r = *TimeLine;
    r.Start = 0.0f;
    r.Stretch = 1.0f;
    r.End = r.Duration = duration;
}

void NodeMedia::BindAudioVolume() {
    CAudioVolume = CAudioVolumeL = CAudioVolumeR = nullptr;
    auto audio = GetProp<Data::DataAudio>();
    if (!audio) return;
    CAudioVolume = audio->Volume().get();
    CAudioVolumeL = audio->LeftVolume().get();
    CAudioVolumeR = audio->RightVolume().get();
}

// ---------------------------------------------------------------- time line

bool NodeMedia::TimeInRange(float wtime, bool checkReleaseMemory) {
    const float l = wtime < 0.0f ? LocalTime : wtime - GetTimeLinePos();
    if (l < GetTimeLineStart() - TimeMath::RANGE_TOLERANCE) return false;
    if (l <= GetTimeLineEnd() + TimeMath::RANGE_TOLERANCE) return true;
    auto& services = NodeServices::Get();
    if (checkReleaseMemory && services.IsExporting()) {
        ReleasePastEnd();
        if (RT) {
            services.DestroyRT(RT);
            RT.reset();
        }
    }
    return false;
}

void NodeMedia::SetTimeLinePos(float pos) {
    const float k = std::max(TimeLine->Stretch, 1.0f);
    if (k * GetTimeLineStart() + pos < 0.0f) pos = k * -GetTimeLineStart();
    const float first = k * -TimeLine->Start;
    TimeLine->Pos = pos >= first ? std::min(pos, TimeMath::MAX_TIME) : first;
}

float NodeMedia::GetTimeLineStart() const { return TimeLine->Start * TimeLine->Stretch; }
float NodeMedia::GetTimeLineEnd() const { return TimeLine->End * TimeLine->Stretch; }
float NodeMedia::GetTimeLineDuration() const { return TimeLine->Duration * TimeLine->Stretch; }

void NodeMedia::TrimLeft(float p) {
    const float f = ProjectConfig::Instance().FPS();
    auto& r = *TimeLine;
    r.Start = ClampLowFirst(r.Duration * p, 0.0f, r.End - TimeMath::MinTrimDuration(f));
}

void NodeMedia::TrimRight(float p) {
    const float f = ProjectConfig::Instance().FPS();
    auto& r = *TimeLine;
    r.End = ClampLowFirst((1.0f - p) * r.Duration, r.Start + TimeMath::MinTrimDuration(f), TimeMath::MAX_TIME);
}

// ---------------------------------------------------------------- fitted size

glm::vec2 NodeMedia::FitSize(glm::vec2 source, glm::vec2 viewport, float c) {
    const float W = source.x, H = source.y, vw = viewport.x, vh = viewport.y;
    if (std::fabs(vw - vh) < 0.1f) {
        if (W <= H) return {W / (c * H) * vh, vh};
        return {vw, H / (c * W) * vw};
    }
    if (vw < vh) {
        glm::vec2 s(vw, vw / (c * W) * H);
        if (c > 0.99f && s.y > vh) s = glm::vec2(vh / (c * H) * W, vh);
        return s;
    }
    glm::vec2 s(vh / (c * H) * W, vh);
    if (c > 0.99f && s.x > vw) s = glm::vec2(vw, vw / (c * W) * H);
    return s;
}

glm::vec2 NodeMedia::GetSize(bool crop) const {
    if (!Children().empty()) return Node::GetSize(false);
    const glm::vec2 source = SourceSize();
    if (source.x <= 0.0f || source.y <= 0.0f) return glm::vec2(0.0f);
    float c = 1.0f;
    if (crop)
        if (auto t = Transform()) {
            const glm::vec3 range = t->CropRange();
            c = range.y - range.x;
        }
    return FitSize(source, NodeServices::Get().ViewportSize(), c);
}

// ---------------------------------------------------------------- audio mix

std::int64_t NodeMedia::MapToPCM(std::int64_t sizePos, float& posTime) {
    posTime = 0.0f;
    if (!AssetAudio || sizePos < 0) return -1;
    std::shared_ptr<const std::vector<float>> own;
    const std::vector<float>* pcm = packPCM_.get();
    if (!pcm) {
        own = AssetAudio->PCM();
        pcm = own.get();
    }
    if (!pcm || pcm->size() < 2) return -1;
    const int ch = std::max(1, CChannel > 0 ? CChannel : Config::AudioChannels);
    const float D = CTotalDuration;
    const float F = static_cast<float>(CTotalFrames);
    if (!(D > 0.0f) || !(F > 0.0f)) return -1;
    const double n = static_cast<double>(pcm->size());
    // The layer starts on a frame of the project; that frame's first sample frame is computed
    // from its index (no rounded samples-per-frame), so fractional rates do not drift.
    const float b = std::floor(TimeLine->Pos / D * F);
    const std::int64_t startFrame = static_cast<std::int64_t>(
        std::nearbyint(static_cast<double>(b) * static_cast<double>(CTotalSamples) / F));
    // Positions are mapped as whole sample frames plus a channel, so a stretch or a remap never
    // moves a value into the other channel.
    const int channel = static_cast<int>(sizePos % ch);
    const double stretch = TimeLine->Stretch > 0.0f ? TimeLine->Stretch : 1.0f;
    const double frameOffset = static_cast<double>(sizePos / ch - startFrame) / stretch;
    posTime = static_cast<float>(frameOffset * ch / (n - 1.0) * GetTimeLineDuration());
    if (posTime < TimeLine->Stretch * TimeLine->Start || posTime > TimeLine->Stretch * TimeLine->End) return -1;
    const double frames = std::floor(n / ch);
    double fi = frameOffset;
    // The keys alone: expressions and wiggles are for the main thread.
    if (CTimeRemap) fi = static_cast<double>(CTimeRemap->Eval(posTime, false)) * (frames - 1.0);
    if (!(fi >= 0.0) || fi >= frames) return -1;
    const std::int64_t i = static_cast<std::int64_t>(fi) * ch + channel;
    return i < static_cast<std::int64_t>(pcm->size()) ? i : -1;
}

NodeMedia::FilterList NodeMedia::VisibleFilters() const {
    FilterList list;
    for (const auto& p : GetPropList())
        if (auto f = std::dynamic_pointer_cast<Data::DataAudioFilter>(p); f && !f->Hided) list.push_back(std::move(f));
    return list;
}

void NodeMedia::OnFetched(float wtime) {
    Node::OnFetched(wtime);
    auto list = std::make_shared<const FilterList>(VisibleFilters());
    for (const auto& f : *list) f->Update();
    filters_.store(std::move(list));
}

void NodeMedia::AudioPreFilter(std::int64_t startPos, int packLen) {
    packPCM_ = AssetAudio ? AssetAudio->PCM() : nullptr;
    filteredPack_ = nullptr;
    // One read of the published list: the main thread may publish the next frame's meanwhile.
    std::shared_ptr<const FilterList> published = filters_.load();
    const FilterList filters = published ? *published : VisibleFilters();
    if (!packPCM_ || filters.empty() || packLen <= 0) {
        audioFiltered_.clear();
        audioFiltered2_.clear();
        return;
    }
    audioFilterPos_ = startPos;
    const auto len = static_cast<size_t>(packLen);
    audioFiltered_.assign(len, 0.0f);
    audioFiltered2_.assign(len, 0.0f);
    float posTime = 0.0f;
    for (size_t i = 0; i < len; ++i) {
        const std::int64_t k = MapToPCM(startPos + static_cast<std::int64_t>(i), posTime);
        audioFiltered_[i] = audioFiltered2_[i] = k < 0 ? 0.0f : (*packPCM_)[static_cast<size_t>(k)];
    }
    for (size_t f = 0; f < filters.size(); ++f) {
        const bool even = f % 2 == 0;
        auto& in = even ? audioFiltered_ : audioFiltered2_;
        auto& out = even ? audioFiltered2_ : audioFiltered_;
        filters[f]->Process(in.data(), out.data(), packLen);
        filteredPack_ = &out;
    }
}

float NodeMedia::GetAudioData(std::int64_t sizePos, int, int, bool considerFilter) {
    float posTime = 0.0f;
    const std::int64_t i = MapToPCM(sizePos, posTime);
    if (i < 0) return 0.0f;
    float v = 0.0f;
    if (filteredPack_ && considerFilter) {
        const std::int64_t rel = sizePos - audioFilterPos_;
        v = rel >= 0 && rel < static_cast<std::int64_t>(filteredPack_->size())
                ? (*filteredPack_)[static_cast<size_t>(rel)]
                : 0.0f;
    } else {
        std::shared_ptr<const std::vector<float>> own;
        const std::vector<float>* pcm = packPCM_.get();
        if (!pcm) {
            own = AssetAudio->PCM();
            pcm = own.get();
        }
        if (!pcm || i >= static_cast<std::int64_t>(pcm->size())) return 0.0f;
        v = (*pcm)[static_cast<size_t>(i)];
    }
    if (CAudioVolume) v *= CAudioV;
    // The channel comes from the stream position, not from the place in the caller's pack: a
    // pack of odd length would otherwise swap the channels of every second pack.
    const int ch = std::max(1, CChannel > 0 ? CChannel : Config::AudioChannels);
    const bool right = sizePos % ch == 1;
    if (right) {
        if (CAudioVolumeR) v *= CAudioVR;
    } else if (CAudioVolumeL) {
        v *= CAudioVL;
    }
    return v;
}

} // namespace Quorvel::Logic
