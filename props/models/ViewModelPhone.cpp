/*
 * Shades each submesh with the renderer's own material, setting metallic and smoothness, and shows
 * the picture as the emission map of material 3.
 */
#include "props/models/ViewModelPhone.h"

#include "model/params/ParamRead.h"
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "props/models/DataViewModel.h"
#include "props/models/ModelParams.h"

namespace Quorvel::Models {

// Render3D has already checked the data and the mesh. Submeshes without a material are skipped,
// and with fewer than four materials no picture is set.
void ViewModelPhone::DrawColor(size_t i, const glm::mat4& m, Engine::CommandBuffer& cmd) {
    auto data = Data();
    ModelRenderer& r = Renderers[i];
    if (r.materials.size() > 3)
        if (auto pic = Picture()) r.materials[3]->SetTexture("_EmissionMap", pic);
    for (int k = 0; k < r.mesh->SubMeshCount() && k < static_cast<int>(r.materials.size()); ++k) {
        auto& mat = *r.materials[static_cast<size_t>(k)];
        mat.SetFloat("_Metallic", Data::FloatOf(*data, "_metallic"));
        mat.SetFloat("_Glossiness", Data::FloatOf(*data, "_smoothness"));
        cmd.DrawMesh(r.mesh, m, mat, k, 0);
    }
}

} // namespace Quorvel::Models
