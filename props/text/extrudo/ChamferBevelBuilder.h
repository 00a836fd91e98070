#pragma once
// The 45-degree chamfer shared by the Round, Flat and Chiseled styles: same vertices and texture
// coordinates, each style chooses the normals.
#include "props/text/extrudo/BevelBuilderStrategy.h"

namespace Halvane::Extrudo {

class ChamferBevelBuilder : public BevelBuilderStrategy {
public:
    using BevelBuilderStrategy::BevelBuilderStrategy;
    void AddBevelFrontFacesToMesh(MeshAttributes& meshAttribs) override;
    void AddBevelBackfacesToMesh(MeshAttributes& meshAttribs) override;

protected:
    // Normals of the inner and outer vertex for the entry normal `n`; `back` for the back band.
    virtual void BandNormals(const glm::vec3& n, bool back, glm::vec3& inner, glm::vec3& outer) const = 0;

private:
    void addBand(MeshAttributes& m, bool back);
};

class BevelBuilderRound : public ChamferBevelBuilder {
public:
    using ChamferBevelBuilder::ChamferBevelBuilder;

protected:
    void BandNormals(const glm::vec3& n, bool back, glm::vec3& inner, glm::vec3& outer) const override;
};

class BevelBuilderFlat : public ChamferBevelBuilder {
public:
    using ChamferBevelBuilder::ChamferBevelBuilder;

protected:
    void BandNormals(const glm::vec3& n, bool back, glm::vec3& inner, glm::vec3& outer) const override;
};

class BevelBuilderChiseled : public ChamferBevelBuilder {
public:
    using ChamferBevelBuilder::ChamferBevelBuilder;

protected:
    void BandNormals(const glm::vec3& n, bool back, glm::vec3& inner, glm::vec3& outer) const override;
};

} // namespace Halvane::Extrudo
