/*
 * Turns an imported scene into plain vectors of positions, normals, texture coordinates and
 * triangle indices. Load tests the extension first, then imports, walks the meshes while growing
 * one bounding box, and last copies the material names. The output is emptied at the start and
 * gets its bounds only on success, so a caller should use it only when Load returns true.
 */
#include "project/ModelLoader.h"

#include "project/ModelImporter.h"

#include <glm/common.hpp>

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>

namespace Quorvel::Project {

size_t ModelData::TriangleCount() const {
    size_t n = 0;
    for (const auto& m : meshes) n += m.indices.size() / 3;
    return n;
}

bool ModelLoader::IsModelFile(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".fbx" || ext == ".glb" || ext == ".gltf" || ext == ".obj";
}

bool ModelLoader::Load(const std::string& path, ModelData& out, std::string* error) {
    out = ModelData{};
    if (!IsModelFile(path)) {
        if (error) *error = "not a model file: " + path;
        return false;
    }
    // The scene belongs to this local importer and goes with it, so whatever the caller keeps is
    // copied into out before returning.
    ModelImporter importer;
    const aiScene* scene = importer.Read(path,
                                         aiProcess_Triangulate | aiProcess_GenSmoothNormals |
                                             aiProcess_JoinIdenticalVertices | aiProcess_SortByPType |
                                             aiProcess_ValidateDataStructure,
                                         error);
    if (!scene) return false;
    if (!scene->HasMeshes()) {
        if (error) *error = "model has no triangle mesh: " + path;
        return false;
    }
    // The box starts inside out, so the first vertex replaces both corners; starting at zero would
    // pull the origin into the box of a model that lies away from it.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* src = scene->mMeshes[m];
        // Sorting by primitive type has split points and lines into meshes of their own, so
        // skipping those here loses no triangles.
        if (!(src->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) continue;
        ModelMesh mesh;
        mesh.name = src->mName.C_Str();
        mesh.material = static_cast<int>(src->mMaterialIndex);
        mesh.positions.reserve(src->mNumVertices);
        for (unsigned v = 0; v < src->mNumVertices; ++v) {
            const glm::vec3 p(src->mVertices[v].x, src->mVertices[v].y, src->mVertices[v].z);
            mesh.positions.push_back(p);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            if (src->HasNormals())
                mesh.normals.emplace_back(src->mNormals[v].x, src->mNormals[v].y, src->mNormals[v].z);
            if (src->HasTextureCoords(0))
                mesh.uvs.emplace_back(src->mTextureCoords[0][v].x, src->mTextureCoords[0][v].y);
        }
        for (unsigned f = 0; f < src->mNumFaces; ++f) {
            const aiFace& face = src->mFaces[f];
            if (face.mNumIndices != 3) continue;
            for (int k = 0; k < 3; ++k) mesh.indices.push_back(face.mIndices[k]);
        }
        if (!mesh.indices.empty()) out.meshes.push_back(std::move(mesh));
    }
    // Names stay in scene order, an unnamed material as an empty string, because
    // ModelMesh::material is an index into this list.
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        aiString name;
        scene->mMaterials[i]->Get(AI_MATKEY_NAME, name);
        out.materials.emplace_back(name.C_Str());
    }
    if (out.meshes.empty()) {
        if (error) *error = "model has no triangle mesh: " + path;
        return false;
    }
    out.boundsMin = lo;
    out.boundsMax = hi;
    return true;
}

} // namespace Quorvel::Project
