#include "model/nodes/media/DataSpeedRamp.h"

#include "model/ProjectConfig.h"
#include "model/nodes/Node.h"
#include "model/nodes/media/MediaLayerServices.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/ParamTable.h"
#include "model/playback/Playback.h"

#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataSpeedRamp, "Quorvel.Data.DataSpeedRamp", NData) {}

namespace {
constexpr const char* kSpeed = "_speed";
// The cache is filled this many frames after a project was read, once every reference is fixed.
constexpr int kRebuildDelayFrames = 4;

Logic::Node* LayerOf(Logic::NodeBase* node) { return dynamic_cast<Logic::Node*>(node); }

// The layer still holds this very prop (by identity, so a deleted prop is never touched).
bool Holds(const Logic::Node& layer, const NData* prop) {
    for (const auto& p : layer.GetPropList())
        if (p.get() == prop) return true;
    return false;
}
} // namespace

DataSpeedRamp::DataSpeedRamp() = default;

DataSpeedRamp::DataSpeedRamp(Logic::NodeBase* node) : NData(node) {
    using I = EParamInfluencer;
    ParamTable(*this)
        .Float(kSpeed, 1.0f, 0.0f, 2.0f)
        .AboveZero()
        .Influence(I::Wiggle, I::Curve, I::Expression); // no band
    Watch();
    RebuildCache(true);
}

std::shared_ptr<PFloat> DataSpeedRamp::Speed() const { return std::dynamic_pointer_cast<PFloat>(GetParam(kSpeed)); }

float DataSpeedRamp::MapTime(float time) {
    const float fps = ProjectConfig::Instance().FPS();
    if (!(fps > 0.0f)) return 0.0f;
    const float product = fps * time;
    const std::int64_t n = std::isfinite(product) ? static_cast<std::int64_t>(std::nearbyint(product)) : 0;
    if (n <= 0) return 0.0f;
    auto speed = Speed();
    float sum = 0.0f;
    for (std::int64_t i = 0; i < n; ++i) {
        if (static_cast<size_t>(i) < timeCache_.size()) {
            sum += timeCache_[static_cast<size_t>(i)];
            continue;
        }
        const float step = (1.0f / fps) * (speed ? speed->Eval(static_cast<float>(i) / fps) : 1.0f);
        timeCache_.push_back(step);
        sum += step;
    }
    return sum;
}

void DataSpeedRamp::RebuildCache(bool init) {
    timeCache_.clear();
    if (!init) return;
    if (auto* layer = LayerOf(Node)) MapTime(layer->TimeLine ? layer->TimeLine->Duration : 0.0f);
}

void DataSpeedRamp::Watch() {
    if (!onChanged_)
        onChanged_ = MakeValueChanged(
            [this](const std::string& name, EDataChange change) { OnParamChanged(name, change); });
    if (auto speed = Speed()) speed->SetOnValueChanged(onChanged_);
}

void DataSpeedRamp::OnParamChanged(const std::string&, EDataChange) {
    Logic::Node* layer = LayerOf(Node);
    std::weak_ptr<Logic::Node> weak = layer ? layer->weak_from_this() : std::weak_ptr<Logic::Node>();
    // The prop lives as long as its layer holds it; the action checks both.
    Logic::MediaLayerServices::Get().EnqueuePointerUpAction([this, weak] {
        auto n = weak.lock();
        if (!n || !Holds(*n, this)) return;
        RebuildCache(false);
        auto& s = Logic::MediaLayerServices::Get();
        s.RefreshKeyFrames();
        s.RefreshHorizontal();
        s.ResetTimeLine(n->Parent);
        Logic::Playback::ShowNow(*n);
    });
}

void DataSpeedRamp::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    Watch();
    Logic::Node* layer = LayerOf(node);
    if (!layer) return;
    std::weak_ptr<Logic::Node> weak = layer->weak_from_this();
    Logic::MediaLayerServices::Get().Enqueue(
        [this, weak] {
            if (auto n = weak.lock(); n && Holds(*n, this)) RebuildCache(true);
        },
        kRebuildDelayFrames);
}

void DataSpeedRamp::OnAddedOrRemoved(bool added) {
    NData::OnAddedOrRemoved(added);
    if (added) RebuildCache(true);
    else timeCache_.clear();
}

std::shared_ptr<NData> DataSpeedRamp::CreateInstanceForClone() const {
    auto copy = std::make_shared<DataSpeedRamp>();
    copy->Node = Node;
    return copy;
}

void DataSpeedRamp::RebuildAll(Logic::NodeBase* root) {
    auto* node = LayerOf(root);
    if (!node) return;
    std::vector<std::shared_ptr<Logic::NodeMediaVideo>> videos;
    node->GetAllOfKind(videos);
    for (const auto& v : videos)
        if (auto ramp = v->GetProp<DataSpeedRamp>()) ramp->RebuildCache(false);
}

} // namespace Quorvel::Data
