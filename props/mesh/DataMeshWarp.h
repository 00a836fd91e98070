#pragma once
// Bends a layer's image with a grid of cells whose edges are cubic Bezier curves. The control
// grid ("_animation": points with horizontal and vertical tangent handles, in the viewport's
// normalised space) may be animated; every draw turns it into a dense triangle mesh, each cell
// subdivided "_quality" times per side, and draws the image on it.
#include "props/mesh/DataMesh.h"

namespace Quorvel::Data {

class PGrid;

class DataMeshWarp : public DataMesh {
    QV_SERIAL_CLASS(DataMeshWarp)
public:
    DataMeshWarp();
    explicit DataMeshWarp(Logic::NodeBase* node);

    ESpace Space() const override { return ESpace::Canvas; }

    // Rebuilds the dense mesh; with `resetPins` the control grid returns to the regular grid.
    void Reset(bool resetPins);
    // Every vertex of the dense mesh from the control grid at the layer's current time.
    void WarpVertices(std::vector<glm::vec3>& verts);
    void RefreshViewMesh(bool is3D);

    PGrid* Grid() const;
    int Rows() const;
    int Cols() const;
    int Quality() const;

    void OnFixRef(Logic::NodeBase* node) override;
    void OnAddedOrRemoved(bool added) override;
    std::vector<std::shared_ptr<BaseParam>> EditedWith(const BaseParam& param) const override;
    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    std::shared_ptr<Engine::Material> GetMaterial() override;
    void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) override;
    void Render3D(ERenderMode mode) override;

private:
    void Subscribe();
    void OnGridChanged();
    void OnQualityChanged();
    void RedrawLayer();
    void ResetTool();
    bool refreshed_ = false;
};

} // namespace Quorvel::Data
