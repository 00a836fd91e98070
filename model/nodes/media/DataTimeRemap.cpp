#include "model/nodes/media/DataTimeRemap.h"

#include "model/nodes/Node.h"
#include "model/nodes/media/MediaLayerServices.h"
#include "model/params/ParamTable.h"
#include "model/playback/Playback.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataTimeRemap, "Quorvel.Data.DataTimeRemap", NData) {}

namespace {
constexpr const char* kKeepPitch = "_keep_audio_pitch";
constexpr const char* kRemap = "_time_remap";

Logic::Node* LayerOf(Logic::NodeBase* node) { return dynamic_cast<Logic::Node*>(node); }
} // namespace

DataTimeRemap::DataTimeRemap() = default;

DataTimeRemap::DataTimeRemap(Logic::NodeBase* node, bool freeze) : NData(node) {
    ParamTable t(*this);
    t.Switch(kKeepPitch, true).Influence();
    const float at = node ? node->GetLocalTimeP() : 0.0f;
    using I = EParamInfluencer;
    auto remap = t.Float(kRemap, at, 0.0f, 1.0f).Clamp().Influence(I::Wiggle, I::Curve, I::Expression).Get(); // no band
    Watch();
    if (!freeze) AddDefaultKeys();
    if (auto* layer = LayerOf(node)) layer->CTimeRemap = remap.get();
}

std::shared_ptr<PFloat> DataTimeRemap::Remap() const { return std::dynamic_pointer_cast<PFloat>(GetParam(kRemap)); }
std::shared_ptr<PBool> DataTimeRemap::KeepAudioPitch() const {
    return std::dynamic_pointer_cast<PBool>(GetParam(kKeepPitch));
}

float DataTimeRemap::ValueAt(float time) const {
    auto remap = Remap();
    return remap ? remap->Eval(time) : 0.0f;
}

void DataTimeRemap::AddDefaultKeys() {
    auto remap = Remap();
    if (!remap) return;
    // Media start at the layer's start, media end at its end.
    remap->Value = 0.0f;
    remap->AddKeyFrame(0.0f);
    remap->Value = 1.0f;
    remap->AddKeyFrame(1.0f);
}

void DataTimeRemap::Watch() {
    if (!onChanged_)
        onChanged_ = MakeValueChanged(
            [this](const std::string& name, EDataChange change) { OnParamChanged(name, change); });
    if (auto keep = KeepAudioPitch()) keep->SetOnValueChanged(onChanged_);
    if (auto remap = Remap()) remap->SetOnValueChanged(onChanged_);
}

void DataTimeRemap::FollowSwitch() {
    auto* layer = LayerOf(Node);
    if (!layer) return;
    auto keep = KeepAudioPitch();
    auto remap = Remap();
    layer->CTimeRemap = keep && keep->Boolean() ? remap.get() : nullptr;
}

void DataTimeRemap::OnParamChanged(const std::string& name, EDataChange change) {
    if (name == kKeepPitch) {
        if (change != EDataChange::KeyFrame) FollowSwitch();
        return;
    }
    if (name == kRemap && !Logic::Playback::IsPlaying()) {
        Logic::Node* layer = LayerOf(Node);
        if (!layer) return;
        std::weak_ptr<Logic::Node> weak = layer->weak_from_this();
        Logic::MediaLayerServices::Get().EnqueuePointerUpAction([weak] {
            if (auto n = weak.lock()) Logic::Playback::ShowNow(*n);
        });
    }
}

void DataTimeRemap::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    auto* layer = LayerOf(node);
    if (KeepAudioPitch()) {
        FollowSwitch();
        Watch();
    } else if (layer) {
        // Projects from before the switch: the audio always follows the remap.
        layer->CTimeRemap = Remap().get();
    }
}

void DataTimeRemap::OnAddedOrRemoved(bool added) {
    NData::OnAddedOrRemoved(added);
    if (auto* layer = LayerOf(Node)) layer->CTimeRemap = added ? Remap().get() : nullptr;
}

void DataTimeRemap::ResetParameters() {
    NData::ResetParameters();
    AddDefaultKeys();
}

std::shared_ptr<NData> DataTimeRemap::CreateInstanceForClone() const {
    // The reading form: a copy (undo entry, clipboard) must not take over the layer's audio link.
    auto copy = std::make_shared<DataTimeRemap>();
    copy->Node = Node;
    return copy;
}

} // namespace Quorvel::Data
