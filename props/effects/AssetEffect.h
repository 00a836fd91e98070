#pragma once
// An effect asset instance: the shader, textures, cubemaps and parameter descriptors of one asset
// (loaded by EffectAssets from resources/effects/<path>.json), made once per hosting prop. The
// asset names its class; the class decides how it renders. The base renders one blit of the
// asset's shader, pass 0, with every parameter already bound as a global by the host.
#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/ComputeShader.h"
#include "engine/gpu/Material.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Shader.h"
#include "engine/gpu/Texture.h"
#include "model/params/AEParam.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::AE {

class AssetEffect {
public:
    virtual ~AssetEffect() = default;

    // The last component of the asset's path ("_GaussianBlur"): display-name and manual key.
    std::string Name;
    std::shared_ptr<Engine::Shader> Shader;
    std::vector<std::shared_ptr<Engine::Texture>> Textures;              // bound as "_texture0", "_texture1", ...
    std::vector<std::shared_ptr<Engine::Texture>> Cubemaps;              // bound as "_cubemap0", ...
    std::map<std::string, std::shared_ptr<Engine::Shader>> ClassShaders; // the asset's further shaders by slot
    std::map<std::string, std::shared_ptr<Engine::ComputeShader>> ClassComputes; // its compute shaders by slot
    std::map<std::string, float> ClassValues; // the asset's further numbers by field name
    Data::AEParamList Params;                 // shared, read-only descriptors

    // The further shader in a slot ("ShaderOld", "SeparableGlassBlur", "MeshMat"); null when the
    // asset has none there.
    std::shared_ptr<Engine::Shader> ClassShader(const std::string& slot) const {
        auto it = ClassShaders.find(slot);
        return it == ClassShaders.end() ? nullptr : it->second;
    }
    float ClassValue(const std::string& name, float fallback) const {
        auto it = ClassValues.find(name);
        return it == ClassValues.end() ? fallback : it->second;
    }
    std::shared_ptr<Engine::ComputeShader> ClassCompute(const std::string& slot) const {
        auto it = ClassComputes.find(slot);
        return it == ClassComputes.end() ? nullptr : it->second;
    }

    // The instance's own material, made from Shader on first use.
    const std::shared_ptr<Engine::Material>& Mat();
    // Effects that sample beyond the image's edges also get the source as "_SourceTexMirror".
    bool UseTextureWrap() const { return Name == "_Tunnel" || Name == "_Squeeze"; }

    // A named temporary target: no depth, bilinear, 8-bit RGBA.
    static void GetTempRT(Engine::CommandBuffer& cmd, const std::string& name, int width, int height);
    static void ReleaseTempRT(Engine::CommandBuffer& cmd, const std::string& name);

    virtual void Release() {}
    virtual void ResetForPlaying() {}
    // data: the hosting prop; its parameters exist already.
    virtual void Init(Data::NData* data) { data_ = data; }
    virtual void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                        const Engine::RenderTargetIdentifier& target, bool preview);
    // Whether the effect's own last pass keeps the layer where the inner mask "_Mask" leaves it
    // (qvEffectOut). Effects that end in shared materials say no, and the effect pass mixes for them.
    virtual bool AppliesInnerMask() const { return true; }
    // The effect browser's thumbnail: source is the layer's 64 x 64 thumbnail, preview a 128 x 128
    // target; called between RenderManager::BeginRender and EndRender.
    virtual void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                                 const std::shared_ptr<Engine::RenderTexture>& preview);

    // A fresh instance of the asset at a resource path; null when there is none.
    static std::shared_ptr<AssetEffect> Instantiate(const std::string& path);

protected:
    // A thumbnail recorded and run in a drawing step of its own (what the caller recorded before is
    // dropped): "_SourceTex" = source, "_viewport_ratio" = (1, 1), the owner's globals, Render
    // with `previewFlag`.
    void RenderInOwnStep(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview, bool previewFlag = false);
    // A thumbnail that shows the source unchanged, in a drawing step of its own.
    static void CopyInOwnStep(const std::shared_ptr<Engine::Texture>& source,
                              const std::shared_ptr<Engine::RenderTexture>& preview);
    // The size of the root layer's render target; the layer size while the root has none.
    static void RootSize(int& width, int& height);
    // View, projection, viewport and "_WorldSpaceCameraPos" of the shared vector view's camera (one
    // world unit across the width, at rest) for a width x height picture, over the render size.
    static void UseVectorViewCamera(Engine::CommandBuffer& cmd, int width, int height);
    // "_viewport_ratio" of a mesh drawn for the layer of `data`: its transform's fix ratio divided
    // by the component along the picture's longer side; (1, 1) without a layer.
    static glm::vec4 MeshViewportRatio(Data::NData* data, int width, int height);

    Data::NData* data_ = nullptr;
    std::shared_ptr<Engine::Material> mat_;
};

} // namespace Quorvel::AE
