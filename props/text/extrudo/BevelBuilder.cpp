#include "props/text/extrudo/BevelBuilder.h"

#include "props/text/extrudo/BevelBuilderProfile.h"
#include "props/text/extrudo/BevelBuilderStep.h"
#include "props/text/extrudo/ChamferBevelBuilder.h"

#include <stdexcept>

namespace Halvane::Extrudo {

BevelBuilder::BevelBuilder(std::shared_ptr<ExtrudoMeshParameter> meshParameter)
    : BevelBuilderStrategy(std::move(meshParameter)) {
    SetStyle(_meshParameter->BevelStyle());
}

void BevelBuilder::SetStyle(BevelStyle style) {
    if (style == _style && _strategy) return;
    std::unique_ptr<BevelBuilderStrategy> next;
    switch (style) {
        case BevelStyle::Round: next = std::make_unique<BevelBuilderRound>(_meshParameter); break;
        case BevelStyle::Flat: next = std::make_unique<BevelBuilderFlat>(_meshParameter); break;
        case BevelStyle::Chiseled: next = std::make_unique<BevelBuilderChiseled>(_meshParameter); break;
        case BevelStyle::Step: next = std::make_unique<BevelBuilderStep>(_meshParameter); break;
        case BevelStyle::Profile: next = std::make_unique<BevelBuilderProfile>(_meshParameter); break;
        default: throw std::invalid_argument("Unknown bevel style.");
    }
    _style = style;
    _strategy = std::move(next);
}

void BevelBuilder::AddBevelFrontFacesToMesh(MeshAttributes& meshAttribs) {
    _strategy->AddBevelFrontFacesToMesh(meshAttribs);
}

void BevelBuilder::AddBevelBackfacesToMesh(MeshAttributes& meshAttribs) {
    _strategy->AddBevelBackfacesToMesh(meshAttribs);
}

} // namespace Halvane::Extrudo
