#pragma once
// The prop through which a layer carries one effect asset by its resource path. It stores the
// path, the parameters made from the asset's descriptors and an optional inner mask; at run time
// it holds its own instance of the asset. A loaded prop keeps the parameters it was saved with.
#include "model/params/NData.h"
#include "props/effects/AssetEffect.h"
#include "props/effects/EffectAssets.h"
#include "render/IRenderProperty.h"

namespace Quorvel::Data {

class DataEffect : public NData, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataEffect)
    DataEffect(); // for the project reader; OnFixRef completes the prop
    DataEffect(const std::string& path, Logic::NodeBase* node);
    // A new prop for the effect at the path (the new-prop operation); null when it has no asset.
    static std::shared_ptr<DataEffect> Create(const std::string& path, Logic::NodeBase* node);

    std::string DataPath;
    // The inner mask (a DataInnerMask); none while the prop has none.
    std::shared_ptr<NData> Mask;

    // The instance, made on first use; null when the path has no asset. Never rebuilds Params.
    AE::AssetEffect* AE();

    std::string GetManualUrl() const override;
    std::pair<std::string, int> GetWarningInfo() const override;
    void OnFixRef(Logic::NodeBase* node) override;
    void OnFetched(float wtime) override;
    std::string GetName() const override;
    std::string GetPresetFolder() const override;
    void ResetForPlaying() override;
    void ResetResolution() override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;
    void OnAddedOrRemoved(bool added) override;
    bool HasMask() const override;
    std::shared_ptr<NData> GetMask() const override { return Mask; }
    void SetMask(std::shared_ptr<NData> mask) override { Mask = std::move(mask); }

    // The effect's inputs as globals: textures, cubemaps, parameters, "_use_inner_mask" and the
    // mask's globals. Nothing without an instance.
    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::Effect; }

private:
    // A new instance of the asset at DataPath, initialised; false (field null) without an asset.
    bool MakeInstance();
    // Parameters stored under a key the asset has since renamed take the current key, in place.
    void RenameStoredParams(const AE::EffectAsset& asset);
    // The asset's name: the instance's, else the path's last component.
    std::string AssetName() const;
    std::shared_ptr<AE::AssetEffect> ae_;
    // The asset's parameters that a prop from an earlier version lacks (top-level ones, and the
    // members of a list it lacks), at their defaults: bound like the stored ones, so the shader
    // never reads another effect's value.
    // Never stored.
    ParamMap missing_;
};

} // namespace Quorvel::Data
