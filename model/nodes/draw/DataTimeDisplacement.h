#pragma once
// Every pixel of the layer shows the layer at its own moment: the frames around the current moment
// are kept in a 2D-array target (one slice per shift time), and a displacement source picture
// chooses per pixel which slice shows. During playback the array shifts by one slice per frame and
// only the newest frame is rendered.
#include "model/nodes/draw/DataTimeEffect.h"

namespace Engine {
class RenderTexture;
}

namespace Quorvel::Data {

class DataTimeDisplacement : public DataTimeEffect {
    QV_SERIAL_CLASS(DataTimeDisplacement)
    DataTimeDisplacement();
    explicit DataTimeDisplacement(Logic::NodeBase* node);

    // floor("_max_displacement_time" x FPS) + 1.
    int GetMaxCacheCount() override;
    std::vector<float> GetShiftTimes(float wtime, float duration) override;
    void RenderDown(Logic::Node* node, float wtime, DataTimeEffect* dtw) override;
    void ResetForPlaying() override;
    void OnStopPlaying() override;
    void OnFetched(float wtime) override;
    void OnFixRef(Logic::NodeBase* node) override;
    void OnAddedOrRemoved(bool added) override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

    const std::shared_ptr<Engine::RenderTexture>& Buffers() const { return buffers_; }
    bool NeedsFullFramesDown() const { return needFullFramesDown_; }
    // The slices that exist: the shift times are cut to this count everywhere.
    int SliceCount() const;

    // Makes the slice count fail above this many (tests of the half-size fallback); 0: no limit.
    static int TestSliceLimit;

private:
    void CheckInitBuffers(int count);
    void ReleaseBuffers();
    void PrepareBuffer(float wtime);
    void OnValueChanged(const std::string& name, EDataChange change);

    std::shared_ptr<Engine::RenderTexture> buffers_;
    bool needFullFramesDown_ = true;
    int fallbackFor_ = 0; // the slice count asked for when the array holds half of it
};

} // namespace Quorvel::Data
