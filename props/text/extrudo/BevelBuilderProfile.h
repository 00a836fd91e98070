#pragma once
// A bevel following the keys of the BevelProfile curve (times: depth, values: outward offset,
// both in units of the bevel size), one strip per pair of consecutive keys.
#include "props/text/extrudo/BevelBuilderStrategy.h"

namespace Halvane::Extrudo {

class BevelBuilderProfile : public BevelBuilderStrategy {
public:
    // A profile of at most one key gets the keys (0, 0) and (bevel, bevel) added to it. Without
    // a profile curve those two keys serve, and the settings stay untouched.
    explicit BevelBuilderProfile(std::shared_ptr<ExtrudoMeshParameter> meshParameter);
    void AddBevelFrontFacesToMesh(MeshAttributes& meshAttribs) override;
    void AddBevelBackfacesToMesh(MeshAttributes& meshAttribs) override;

private:
    void addBand(MeshAttributes& m, bool back);
    std::vector<CurveKey> keys() const;

    std::vector<CurveKey> fallback_;
};

} // namespace Halvane::Extrudo
