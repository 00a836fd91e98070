#pragma once
// The 2D transform pass: the transform prop's globals, then the layer's picture drawn into the
// target through "transform2d" ("transform2d_new" with UseNewTrans, "transform2d_repe_tile" for a
// layer with a repeat-tile prop). A video or image layer whose placement is plain is drawn straight
// from its media (the media-source pass then does nothing).
//
// A group's picture is the composite of children already placed with their world matrices (which
// include the group's own), so a group's transform pass copies; so does that of a layer drawn by
// the 3D pass, whose quad places its picture.
#include "model/nodes/DataTransform.h"
#include "render/RenderCommand.h"

namespace Quorvel::Logic {
class Node;
}
namespace Quorvel::Data {
class DataBlend;
}

namespace Quorvel::Renderer {

class RCTransform : public RenderCommand {
public:
    static bool UseNewTrans;

    explicit RCTransform(std::shared_ptr<IRenderProperty> prop)
        : RenderCommand(ERenderCommand::Transform2D, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
    LayerBounds::Area OutputArea() const override { return outputArea_; }

    // What the pass binds, evaluated now (none without a transform prop).
    std::vector<Data::DataTransform::Global> Globals() const;

    // Whether the layer's transform pass is a plain copy (groups, layers placed by the 3D pass).
    static bool CopiesOnly(const Logic::Node* node);
    // Whether the layer's picture lands inside its placed quad only (no repeats, borders, blur).
    static bool PlacesPlainly(const Logic::Node* node);

    // The transform pass and the layer's blend into its parent as one draw over the placed quad's
    // bounds (`blend` the layer's blend prop, none: the plain alpha blend); the pixels are those of
    // the two passes, the layer's own target is left alone. False (nothing recorded) when the
    // placement is not plain. `opaque`: the picture is opaque everywhere inside its quad and the
    // parent's transparent pixels are black, so the plain blend with full opacity need not read
    // the parent (the picture where it lies, the parent's pixel elsewhere, as "over" gives).
    bool RenderIntoParent(const RenderTargetIdentifier& source, const RenderTargetIdentifier& parent,
                          Data::DataBlend* blend, bool opaque = false);

    // A video or image layer whose transform is its first prop, not tracked, not in 3D, with a
    // neutral crop and no mesh, face-reshape or repeat-tile prop.
    static bool DrawsLayerDirectly(const Logic::Node* node);

    // The program variant of the transform shaders for what the transform binds: motion blur,
    // motion tile, the clamp or mirror border, and direct media sampling are keywords.
    static void SelectVariant(Engine::Material& mat, const std::vector<Data::DataTransform::Global>& globals,
                              bool direct);

private:
    bool Record(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target, bool intoParent,
                Data::DataBlend* blend, bool opaque);
    static bool Plain(const std::vector<Data::DataTransform::Global>& globals, const Logic::Node& node);
    // The one quad of a plain layer with a kept picture joins the run of quads into its parent
    // (LayerRun); false when it cannot, nothing recorded.
    bool JoinRun(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target,
                 const std::vector<Data::DataTransform::Global>& globals, const Logic::Node& node,
                 Data::DataBlend* blend, bool opaque);

    LayerBounds::Area outputArea_;
};

} // namespace Quorvel::Renderer
