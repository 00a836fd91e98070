#pragma once
// The prop through which a video or image layer puts its media picture into its target: the first
// render prop of such a layer (held in the layer's TexSource field, not in Props).
#include "model/params/NData.h"
#include "render/IRenderProperty.h"

#include <functional>

namespace Quorvel::Native {
class QVAsset;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Data {

class DataTexSource : public NData, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataTexSource)
    DataTexSource();
    DataTexSource(Logic::NodeBase* node, std::shared_ptr<Native::QVAsset> asset);

    // The asset drawn: the layer's video or image. Media layers set it again in OnFixRef.
    void SetAsset(std::shared_ptr<Native::QVAsset> asset) { asset_ = std::move(asset); }
    const std::shared_ptr<Native::QVAsset>& Asset() const { return asset_; }
    bool IsVideo() const;
    bool IsImage() const;
    // The picture now: a visible time effect's shifted frame of a video, else the asset's texture.
    std::shared_ptr<Engine::Texture> Picture() const;

    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    // "tex_source_flow" with a valid face reshape, else "tex_source".
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::TexSource; }

    std::shared_ptr<NData> CreateInstanceForClone() const override;

    // Whether a layer's face reshape applies (cmd none), and with cmd its flow picture bound
    // ("_flow_map", "_strength", "_debug_view"). Installed by the face reshape prop.
    using FaceReshapeBinder = std::function<bool(Logic::Node&, Engine::CommandBuffer*)>;
    static void SetFaceReshapeBinder(FaceReshapeBinder binder);

private:
    std::shared_ptr<Native::QVAsset> asset_;
};

} // namespace Quorvel::Data
