#pragma once
// The bevel of a glyph in the style the mesh settings name; forwards to that style's strategy.
#include "props/text/extrudo/BevelBuilderStrategy.h"
#include "props/text/extrudo/ExtrudoTypes.h"

#include <memory>

namespace Halvane::Extrudo {

class BevelBuilder : public BevelBuilderStrategy {
public:
    // Throws std::invalid_argument("Unknown bevel style.") for a style outside Round .. Profile.
    explicit BevelBuilder(std::shared_ptr<ExtrudoMeshParameter> meshParameter);

    BevelStyle Style() const { return style_; }
    // The current style keeps its strategy; another style builds a new one (same exception).
    void SetStyle(BevelStyle style);
    const BevelBuilderStrategy* Strategy() const { return strategy_.get(); }

    void AddBevelFrontFacesToMesh(MeshAttributes& meshAttribs) override;
    void AddBevelBackfacesToMesh(MeshAttributes& meshAttribs) override;

private:
    BevelStyle style_ = BevelStyle::Round;
    std::unique_ptr<BevelBuilderStrategy> strategy_;
};

} // namespace Halvane::Extrudo
