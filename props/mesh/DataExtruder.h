#pragma once
// Turns a layer into a solid slab in the 3D scene: the outline of the layer's opaque pixels is
// traced and triangulated with its holes, front and back caps sit at half the extrusion depth on
// either side, side walls join them along every outline. With nothing usable traced the whole
// rectangle is extruded. Drawn with a matcap, environment or panorama material.
#include "props/mesh/DataMesh.h"
#include "props/mesh/SlabBuilder.h"

#include <set>

namespace Engine {
class Texture2D;
}

namespace Quorvel::Data {

class DataExtruder : public DataMesh {
    QV_SERIAL_CLASS(DataExtruder)
public:
    DataExtruder();
    explicit DataExtruder(Logic::NodeBase* node);
    ~DataExtruder() override;

    std::vector<int> VertsType; // EVertType flags, one per vertex (saved)

    static constexpr int EdgeUnit = 10;
    float SubDetail() const;

    // Rebuilds the mesh from a high-resolution render of the layer when `init`.
    void Reset(bool init);
    // Captures the layer's image, traces it and builds the mesh.
    void GenerateMesh();
    // Builds from an already captured RGBA8 image (rows bottom to top).
    void GenerateMeshFrom(const Engine::Texture2D& image);
    void _Quad();
    void _Path(const std::vector<Native::QVBpath::Curve>& curves);
    // Moves the cap vertices to the current "_extrusion" depth.
    void OnExtrutionChanged(const std::string& name, EDataChange change);
    void RefreshViewMesh(bool is3D);

    // The capture size of a w x h source: the larger side bounded by Config::MAX_RES, or exactly
    // MAX_RES when `fitExactly` (2D text layers); the other side in proportion, truncated.
    static void CaptureSize(int w, int h, bool fitExactly, int& outW, int& outH);

    void OnFixRef(Logic::NodeBase* node) override;
    void OnPaste() override;
    void ResetParameters() override;
    bool Is3DPipeline() override { return true; }
    bool IsOrthographic() override { return false; }
    std::shared_ptr<Engine::Material> GetMaterial() override;
    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    // The slab material's globals from `prop`'s parameters; "_edge" and "_edge_color" are read
    // under `edgeList` ("" or "_material/").
    static void ShadeSlab(const NData& prop, const std::string& edgeList, const Engine::RenderTargetIdentifier& source,
                          Engine::CommandBuffer& cmd);
    void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) override;
    void Render3D(ERenderMode mode) override;

private:
    static std::set<const DataExtruder*>& LiveExtruders();
    void BuildParameters();
    void Subscribe();
    float Extrusion() const;
    Mesh::SlabLists Lists();
};

} // namespace Quorvel::Data
