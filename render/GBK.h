#pragma once
// The GPU compute dispatcher (one instance) and its helpers.
#include "engine/gpu/ComputeBuffer.h"
#include "engine/gpu/ComputeShader.h"
#include "engine/gpu/Material.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace Quorvel::GPU {

// The compute shaders by name (resources/compute/NAME.compute), loaded on first use.
struct ComputeAssets {
    static constexpr const char* CASSharpening = "CASSharpening";
    static constexpr const char* LensBlur = "LensBlur";
    static constexpr const char* ShapeBlur = "ShapeBlur";
    static constexpr const char* PixelSorting = "PixelSorting";
    static constexpr const char* Lut3DBaker = "Lut3DBaker";
    static constexpr const char* Copy3DSlice = "Copy3DSlice";
    static constexpr const char* Histogram = "Histogram";
    static constexpr const char* Waveform = "Waveform";
    // Null (logged once) when the asset is missing.
    static std::shared_ptr<Engine::ComputeShader> Get(const std::string& name);
};

class GBK {
public:
    static GBK& Instance();

    // A new readable half-float RGBA volume of size^3 holding rt3d's slices as 8-bit values (clamped
    // to 0..1 in steps of 1/255). Null when the kernel or the volume cannot be made. The caller owns it.
    std::shared_ptr<Engine::Texture3D> RenderTexture2Texture3D(const std::shared_ptr<Engine::Texture>& rt3d, int size);

    // Both run now. The histogram: "KHistogramClear", "KHistogram" and "KScale_Log" fill `buffer`
    // (256 bins x 16 bytes), then `mat` draws source into target with pass 1 ("_Histogram", "_Size",
    // "_ColorR/G/B/L", "_Channel" 4). The waveform: "KWaveformClear" and "KWaveformGather" fill `buffer`
    // (one 16-byte entry per source pixel), then `mat` draws pass 0 ("_WaveformBuffer", "_Params").
    // Without a material only the buffer is filled. False when a kernel or an argument is missing.
    bool RenderHistogram(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& target,
                         const std::shared_ptr<Engine::ComputeBuffer>& buffer, Engine::Material* mat);
    bool RendeWaveform(const std::shared_ptr<Engine::Texture>& source,
                       const std::shared_ptr<Engine::RenderTexture>& target,
                       const std::shared_ptr<Engine::ComputeBuffer>& buffer, Engine::Material* mat);
};

class GBKHelper {
public:
    // "{prefix}_{suffix}": "1"/"2" for 1 and 2 channels, else the first of 32, 24, 16, 12, 8, 4 that
    // divides n; any other n logs "Invalid channel count:" with n and gives "".
    static std::string GetKernelNameByChannel(const std::string& prefix, int n);
    static glm::uvec3 GetThreadGroupSizeVector(const Engine::ComputeShader& cs, int kernel);
};

} // namespace Quorvel::GPU
