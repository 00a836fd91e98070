#pragma once
// A right-angled step: a riser straight back from the face's edge, then a flat tread outward to
// the start of the side wall. Two passes per band: all risers, then all treads.
#include "props/text/extrudo/BevelBuilderStrategy.h"

namespace Halvane::Extrudo {

class BevelBuilderStep : public BevelBuilderStrategy {
public:
    using BevelBuilderStrategy::BevelBuilderStrategy;
    void AddBevelFrontFacesToMesh(MeshAttributes& meshAttribs) override;
    void AddBevelBackfacesToMesh(MeshAttributes& meshAttribs) override;
};

} // namespace Halvane::Extrudo
