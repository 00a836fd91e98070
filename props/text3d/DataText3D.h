#pragma once
// The prop of an extruded 3D text layer: font, text, size, depth, alignment, layout, spacing,
// material, fill, bevel and circular placement. It draws nothing itself; the layer's 3D text view
// reads it on every 3D render, asks it for the frame's per-glyph animation record and each
// glyph's base transform.
#include "model/params/NData.h"
#include "props/text/extrudo/TransForQV.h"
#include "props/text3d/TextInfo3D.h"
#include "render/IRenderProperty.h"

#include <glm/glm.hpp>

#include <vector>

namespace Quorvel::Logic {
class NodeViewText3D;
}

namespace Quorvel::Data {

class DataText3D : public NData, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataText3D)
    DataText3D();
    explicit DataText3D(Logic::NodeBase* node);

    // Layout units to layer units: 0.1 x "size_".
    static constexpr float kLayerScale = 0.1f;
    bool AllowDelete() const override { return false; }
    void OnFixRef(Logic::NodeBase* node) override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

    // The change callback of every parameter; only "_font" acts.
    void OnDataChanged(const std::string& name, EDataChange change);

    // This frame's record for the glyph records (identity and white, then the layer's 3D text
    // animation when there is one that is shown).
    TextInfo3D UpdateAnimation(const std::vector<Halvane::Extrudo::TransForQV>& records) const;
    // World matrix of the layer at its current time x scale 0.1 x "size_" x the record's placement.
    void GetBaseTrans(const Halvane::Extrudo::TransForQV& record, glm::mat4& matrix) const;

    void SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override { return nullptr; }
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::ViewRender; }

    Logic::NodeViewText3D* FillText() const { return fillText_; }

private:
    void BindCallbacks();
    Logic::NodeViewText3D* fillText_ = nullptr; // not saved
};

} // namespace Quorvel::Data
