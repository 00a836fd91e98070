#pragma once
// Base of the time effects (echo, slice, RGB shift, displacement): the protocol through which the
// draw cycle asks an effect to re-render its layer at shifted moments (RenderDown) and to
// re-composite the layer's parent (RenderUp), and, for video layers, a small cache of decoded
// frames at the shifted media times (ShiftTextures, sorted by Time).
#include "engine/gpu/CommandBuffer.h"
#include "model/params/NData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class Texture2D;
class Texture;
} // namespace Engine

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Data {

class DataTimeEffect : public NData {
    QV_SERIAL_CLASS(DataTimeEffect)
public:
    struct ShiftTexture {
        ShiftTexture(std::shared_ptr<Engine::Texture2D> tex, float time) : Texture2D(std::move(tex)), Time(time) {}
        std::shared_ptr<Engine::Texture2D> Texture2D; // RGB24
        float Time = 0.0f;                            // local seconds divided by the stretch
    };

    DataTimeEffect();
    explicit DataTimeEffect(Logic::NodeBase* node);
    ~DataTimeEffect() override;

    std::vector<ShiftTexture> ShiftTextures;

    virtual int GetMaxCacheCount() { return 6; }
    // Keeps an object made during a re-render until the effect's pass has run.
    virtual void AddCustomResource(std::shared_ptr<void> res);
    virtual void ReleaseCustomResources();
    virtual std::vector<float> GetShiftTimes(float wtime, float duration) { return {}; }
    virtual void RenderDown(Logic::Node* node, float wtime, DataTimeEffect* dtw) {}
    virtual void RenderUp(Logic::Node* node, float wtime);
    virtual void ReleaseTextures();

    void ResetForPlaying() override { ReleaseTextures(); }
    void OnStopPlaying() override { ReleaseTextures(); }
    void OnAddedOrRemoved(bool added) override;
    bool IsHidable() const override { return true; }

    // Stores a decoded frame for shiftTime (RGB24 from dataPtr, else from tex's CPU copy).
    void AddTexture(float time, float shiftTime, int width, int height, const std::uint8_t* dataPtr,
                    const std::shared_ptr<Engine::Texture2D>& tex);
    ShiftTexture* GetShiftTexture(float time, bool force);
    std::shared_ptr<Engine::Texture> GetShiftTex(float time);
    ShiftTexture* GetCacheShiftTexture(float time, float shiftTime);

    // ---- helpers of the kinds ----
    // The base time of the shift lists: the time remap's value times the duration, else the speed
    // ramp's media time, else the layer's local time of wtime.
    float BaseTime(float wtime) const;
    // Renders the layer's own passes at a shifted media time (local seconds / stretch).
    void RenderLayerAt(Logic::Node& node, float shiftTime, const Engine::RenderTargetIdentifier& source,
                       const Engine::RenderTargetIdentifier& target);

private:
    void SortCache();
    static void Fill(Engine::Texture2D& tex, int width, int height, const std::uint8_t* dataPtr,
                     const std::shared_ptr<Engine::Texture2D>& from);
    std::vector<std::shared_ptr<void>> customResources_;
};

} // namespace Quorvel::Data
