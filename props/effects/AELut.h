#pragma once
// Grades the layer through one of the built-in colour tables, mixed with the ungraded picture by
// "_blend". "_filter" picks the table: option i is the texture "textures/Lut/" + its option name,
// looked up on every render so that an animated choice switches at its keys.
#include "props/effects/AssetEffect.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AELut : public AssetEffect {
public:
    static constexpr const char* kTableFolder = "textures/Lut/";

    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    using AssetEffect::RenderToPreview;
    // A table's thumbnail at full strength over `source`, through the shared "Lut" material; a
    // drawing step of its own (what the caller recorded before is dropped). Needs no prop.
    static void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                                const std::shared_ptr<Engine::RenderTexture>& preview,
                                const std::shared_ptr<Engine::Texture>& lut);

    // The table of the current "_filter" choice; null when the index has no table.
    std::shared_ptr<Engine::Texture> CurrentTable() const;
    const std::shared_ptr<Engine::Texture>& LastTable() const { return lutTex_; }

private:
    std::shared_ptr<Engine::Texture> lutTex_;
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
