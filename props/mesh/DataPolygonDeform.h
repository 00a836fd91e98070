#pragma once
// Deforms a layer's image with a closed polygon drawn over it: closing the path captures the
// polygon as the rest shape and triangulates it (vertex i is path point i, textured at its rest
// place); afterwards each draw moves vertex i to path point i, so the image inside stretches
// with the points. Outside the polygon nothing is drawn while the deform is built.
#include "props/mesh/DataMesh.h"

namespace Quorvel::Data {

class PPath;

class DataPolygonDeform : public DataMesh {
    QV_SERIAL_CLASS(DataPolygonDeform)
public:
    DataPolygonDeform();
    explicit DataPolygonDeform(Logic::NodeBase* node);

    std::vector<glm::vec2> OriPoints; // the rest polygon in mesh space (saved)
    bool IsBuilt() const { return OriPoints.size() > 1; }

    // Captures and triangulates the polygon when the path is closed and has more than 2 points.
    void Build();
    void Clear() { OriPoints.clear(); }
    // The path's points at the layer's current time in mesh space; empty when open or too short.
    std::vector<glm::vec2> GetPathPoints(PPath& path);
    void DeformMesh();
    void RefreshViewMesh();

    void OnFixRef(Logic::NodeBase* node) override;
    void ResetParameters() override;
    std::string GetEditor() const override { return ""; }
    bool Is3DPipeline() override;
    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    std::shared_ptr<Engine::Material> GetMaterial() override;
    void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) override;
    void Render3D(ERenderMode mode) override;

private:
    PPath* Path() const;
    void Subscribe();
    void OnCloseChanged();
    bool refreshed_ = false;
};

} // namespace Quorvel::Data
