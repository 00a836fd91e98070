#pragma once
// Echo: copies of the effect's input taken every "_echo_time" seconds of the layer, blended into
// the current image with weights that start at "_start_intensity" and fade by "_decay" after every
// render. A feedback effect: what it shows depends on the frames rendered before, in their order.
// At most "_num_echos" + 1 captures live; each owns a project-size target.
#include "model/params/ParamTypes.h"
#include "props/effects/AssetEffect.h"

#include <memory>
#include <vector>

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEEcho : public AssetEffect {
public:
    class RenderSchedule {
    public:
        RenderSchedule(float startIntensity, float time, int width, int height);
        void Release();
        std::shared_ptr<Engine::RenderTexture> Buffer;
        float Time;
        int Width, Height;
        float StartIntensity;
    };
    // "_echo_operator" index of the oldest-first chain; every other index runs newest first.
    static constexpr int kOldestFirst = 1;

    void Release() override;
    void ResetForPlaying() override { ReleaseSchedules(); }
    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

    void OnReset(const std::string& name, Data::EDataChange change);
    void ReleaseSchedules();
    // 0 for a capture within 0.00001 s of `time`, the fraction of the interval for the first
    // (oldest) capture whose interval covers it, -1 when none does.
    float ContainsSchedule(float time, float interval) const;
    void CheckReleaseExpiredSchedules(float time, float interval, int maxCount);
    RenderSchedule& AddSchedule(float startIntensity, float time, float interval, int maxCount, int width, int height);

    // Oldest first.
    const std::vector<std::unique_ptr<RenderSchedule>>& Schedules() const { return schedules_; }

private:
    // The chains of step 7; both return the temporary holding the result.
    std::string OldestFirst(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source);
    std::string NewestFirst(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source, int op);

    Data::DataEffect* de_ = nullptr;
    std::vector<std::unique_ptr<RenderSchedule>> schedules_;
};

} // namespace Quorvel::AE
