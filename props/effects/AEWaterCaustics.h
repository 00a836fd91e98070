#pragma once
// Water caustics: the light a wavy water surface throws on a floor. At every render, immediately:
// a kernel builds a tileable height field from up to four waves, a second refracts the light
// through it per cell (per colour channel with chromatic aberration), a third turns how the
// landing points crowd into brightness; a grid mesh with one vertex per cell, moved to the landing
// points, is drawn additively into an anti-aliased target, and a post pass colours it into the
// owned full-size texture. Only the final blit through the asset's shader is recorded. The
// picture depends only on the layer time and the parameters.
#include "props/effects/AssetEffect.h"

#include <glm/glm.hpp>

#include <array>
#include <vector>

namespace Engine {
class ComputeBuffer;
class Mesh;
} // namespace Engine
namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEWaterCaustics : public AssetEffect {
public:
    static constexpr int THREAD_SIZE = 16;
    static constexpr int WAVE_MAX_CNT = 4;
    static constexpr float NOISE_RADIUS = 100.0f;
    static constexpr float NOISE_CIRCUMFERENCE_INV = 0.0015915494f;
    static constexpr std::array<const char*, 3> lcStyleStr_{"STYLE_A", "STYLE_B", "STYLE_C"};
    static constexpr std::array<float, 3> lcStyleBright_{1.0f, 1.3f, 1.3f};
    static constexpr std::array<float, 3> lcStyleGamma_{1.0f, 1.25f, 1.02f};

    class Wave {
    public:
        Wave() = default;
        Wave(bool active, float density, float height, float fluctuation, float flow, float direction);
        void SetDensity(float v);
        void SetHeight(float v);
        void SetFluctuation(float v);
        void SetDirection(float degrees);
        bool m_active = true;
        float m_density = 3.0f;
        float m_height = 0.5f;
        float m_fluctuation = 0.6f;
        float m_flow = 0.0f;
        float m_direction = 0.0f;
        glm::vec3 pos{0.0f};
    };

    // The grid size of a "_more/resolution_" option.
    static int ResolutionFor(float option);
    // The margin of cells around the grid and the vertices per row of one channel.
    static int Margin(int res) { return static_cast<int>(static_cast<float>(res) * 0.08f); }
    static int RowVertices(int res) { return res + 2 * Margin(res) + 1; }
    // The light direction sent as "_LightDir" for an azimuth (degrees) and a tilt (0 down .. 1 horizontal).
    static glm::vec3 LightDirection(float azimuth, float tilt);

    AEWaterCaustics();
    void Release() override;
    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

    std::vector<Wave> m_waves;
    const std::shared_ptr<Engine::RenderTexture>& Output() const { return dstRT_; }
    const std::shared_ptr<Engine::Mesh>& GridMesh() const { return mesh_; }
    int Channels() const { return channels_; }
    int Resolution() const { return res_; }

private:
    std::shared_ptr<Engine::ComputeShader> Compute();
    Engine::Material* InternalMat();
    void PrepareBuffers();
    void SetConstants(float t);
    void RunKernels();
    void CheckMesh();
    void DrawMesh();
    void PostProcess();

    Data::DataEffect* de_ = nullptr;
    std::shared_ptr<Engine::RenderTexture> dstRT_;
    std::shared_ptr<Engine::ComputeBuffer> bufNoise_, bufRefract_;
    std::shared_ptr<Engine::ComputeShader> computeShader_;
    std::shared_ptr<Engine::Material> mat_;
    std::shared_ptr<Engine::Mesh> mesh_;
    std::shared_ptr<Engine::RenderTexture> meshTarget_;
    int meshVertsCnt_ = 0;
    std::array<glm::vec4, 4> tmpDataAry_{}, tmpUVAry_{}, tmpDirAry_{};
    int sysMaxMSAA_ = 8;
    int res_ = 256, channels_ = 1, style_ = 0;
};

} // namespace Quorvel::AE
