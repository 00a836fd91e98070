#pragma once
// Pixel sorting on the GPU by agents: one per row (or column) walks across the picture, one
// dispatch per line, dragging bright pixels over darker ones of a similar hue. The working picture
// and the agents persist from frame to frame; the picture is refreshed from the layer each render.
#include "props/effects/AssetEffect.h"

namespace Engine {
class ComputeBuffer;
}
namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEPixelSorting : public AssetEffect {
public:
    static constexpr int kAgentBytes = 20; // position xy, carried colour as hsv

    // 32, 16, 8 or 4 for the largest of them dividing n, else 2.
    static int SelectThreadCount(int n);

    void Release() override;
    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

    int AgentCount() const { return agentCount_; }
    const std::shared_ptr<Engine::ComputeBuffer>& AgentBuffer() const { return agentBuffer_; }

private:
    bool CheckInitResource(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source, int& w, int& h);
    int Direction() const;

    Data::DataEffect* de_ = nullptr;
    std::shared_ptr<Engine::RenderTexture> imageBuffer_;
    std::shared_ptr<Engine::ComputeBuffer> agentBuffer_;
    std::shared_ptr<Engine::Material> packMat_;
    int agentCount_ = 0;
};

} // namespace Quorvel::AE
