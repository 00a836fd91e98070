#pragma once
// A speed ramp: "_speed" (0..2) animates the playback rate of the layer's media, integrated
// frame by frame into a media time. The per-frame increments are cached lazily and emptied
// whenever the speed curve, the frame rate or the media change.
#include "model/params/NData.h"

#include <vector>

namespace Quorvel::Data {

class PFloat;

class DataSpeedRamp : public NData {
    QV_SERIAL_CLASS(DataSpeedRamp)
    DataSpeedRamp();
    explicit DataSpeedRamp(Logic::NodeBase* node);

    std::shared_ptr<PFloat> Speed() const;
    // The media time (seconds) for a layer-local time: the sum of speed / FPS over the frames
    // before it.
    float MapTime(float time);
    // Empties the cache; with `init` fills it at once over the layer's duration.
    void RebuildCache(bool init);
    size_t CacheSize() const { return timeCache_.size(); }

    void OnParamChanged(const std::string& name, EDataChange change);
    void OnFixRef(Logic::NodeBase* node) override;
    void OnAddedOrRemoved(bool added) override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

    // Every speed ramp of the video layers under `root` rebuilds its cache (frame rate change).
    static void RebuildAll(Logic::NodeBase* root);

private:
    void Watch();
    std::vector<float> timeCache_;
    ValueChangedCallback onChanged_;
};

} // namespace Quorvel::Data
