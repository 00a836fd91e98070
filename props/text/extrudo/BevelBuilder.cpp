/*
 * Picks one bevel strategy for the style in the mesh settings and hands the front and back face
 * calls on to it; the strategies share the same settings object.
 */
#include "props/text/extrudo/BevelBuilder.h"

#include "props/text/extrudo/BevelBuilderProfile.h"
#include "props/text/extrudo/BevelBuilderStep.h"
#include "props/text/extrudo/ChamferBevelBuilder.h"

#include <stdexcept>

namespace Halvane::Extrudo {

BevelBuilder::BevelBuilder(std::shared_ptr<ExtrudoMeshParameter> meshParameter)
    : BevelBuilderStrategy(std::move(meshParameter)) {
    SetStyle(meshParameter_->BevelStyle());
}

void BevelBuilder::SetStyle(BevelStyle style) {
    // style_ starts out as Round, so without the strategy_ test a Round bevel would get no
    // strategy and the forwarding calls would use a null pointer.
    if (style == style_ && strategy_) return;
    std::unique_ptr<BevelBuilderStrategy> next;
    switch (style) {
    case BevelStyle::Round: next = std::make_unique<BevelBuilderRound>(meshParameter_); break;
    case BevelStyle::Flat: next = std::make_unique<BevelBuilderFlat>(meshParameter_); break;
    case BevelStyle::Chiseled: next = std::make_unique<BevelBuilderChiseled>(meshParameter_); break;
    case BevelStyle::Step: next = std::make_unique<BevelBuilderStep>(meshParameter_); break;
    case BevelStyle::Profile: next = std::make_unique<BevelBuilderProfile>(meshParameter_); break;
    default: throw std::invalid_argument("Unknown bevel style.");
    }
    // Set after the switch, so an unknown style throws with the old style and strategy still in
    // place.
    style_ = style;
    strategy_ = std::move(next);
}

void BevelBuilder::AddBevelFrontFacesToMesh(MeshAttributes& meshAttribs) {
    strategy_->AddBevelFrontFacesToMesh(meshAttribs);
}

void BevelBuilder::AddBevelBackfacesToMesh(MeshAttributes& meshAttribs) {
    strategy_->AddBevelBackfacesToMesh(meshAttribs);
}

} // namespace Halvane::Extrudo
