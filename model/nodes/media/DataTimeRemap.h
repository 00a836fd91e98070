#pragma once
// Time remapping of a layer: "_time_remap" is the media position (a fraction 0..1 of the media)
// shown at each moment of the layer, keyed (remap) or constant (freeze frame). While
// "_keep_audio_pitch" is on the layer's audio follows the remap too (Node::CTimeRemap).
#include "model/params/NData.h"

namespace Quorvel::Data {

class PBool;
class PFloat;

class DataTimeRemap : public NData {
    QV_SERIAL_CLASS(DataTimeRemap)
    DataTimeRemap();
    // With `freeze` no keys are added: the layer holds the media position of its current time.
    DataTimeRemap(Logic::NodeBase* node, bool freeze);

    std::shared_ptr<PFloat> Remap() const;
    std::shared_ptr<PBool> KeepAudioPitch() const;
    // The media fraction at local time `time`.
    float ValueAt(float time) const;

    void OnParamChanged(const std::string& name, EDataChange change);
    void OnFixRef(Logic::NodeBase* node) override;
    void OnAddedOrRemoved(bool added) override;
    void ResetParameters() override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

private:
    void AddDefaultKeys();
    void FollowSwitch();
    void Watch();
    ValueChangedCallback onChanged_;
};

} // namespace Quorvel::Data
