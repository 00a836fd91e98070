#include "props/models/SkinnedModel.h"

#include "project/ModelImporter.h"
#include "project/ModelLoader.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>

namespace Quorvel::Models {

namespace {
glm::mat4 ToGlm(const aiMatrix4x4& m) {
    // Assimp is row major with column vectors; glm is column major.
    return glm::transpose(
        glm::mat4(m.a1, m.a2, m.a3, m.a4, m.b1, m.b2, m.b3, m.b4, m.c1, m.c2, m.c3, m.c4, m.d1, m.d2, m.d3, m.d4));
}

template <class K, class V, class Lerp>
V Sample(const std::vector<std::pair<K, V>>& keys, double t, Lerp lerp) {
    if (t <= keys.front().first) return keys.front().second;
    if (t >= keys.back().first) return keys.back().second;
    auto hi = std::lower_bound(keys.begin(), keys.end(), t, [](const auto& k, double v) { return k.first < v; });
    auto lo = hi - 1;
    const double span = hi->first - lo->first;
    const float f = span > 0 ? static_cast<float>((t - lo->first) / span) : 0.0f;
    return lerp(lo->second, hi->second, f);
}
} // namespace

bool SkinnedModel::Load(const std::string& path, SkinnedModel& out, std::string* error) {
    out = SkinnedModel{};
    if (!Project::ModelLoader::IsModelFile(path)) {
        if (error) *error = "not a model file: " + path;
        return false;
    }
    Project::ModelImporter importer;
    // Model files are right-handed with their front towards +z; our scene is left-handed with the
    // camera looking along +z, so z is mirrored and the model faces the camera.
    const aiScene* scene = importer.Read(path,
                                         aiProcess_Triangulate | aiProcess_GenSmoothNormals |
                                             aiProcess_LimitBoneWeights | aiProcess_SortByPType |
                                             aiProcess_ValidateDataStructure | aiProcess_MakeLeftHanded |
                                             aiProcess_FlipWindingOrder,
                                         error);
    if (!scene) return false;
    if (!scene->HasMeshes()) {
        if (error) *error = "model has no triangle mesh: " + path;
        return false;
    }
    std::map<std::string, int> byName;
    std::vector<std::pair<const aiNode*, int>> meshNodes;
    std::function<void(const aiNode*, int)> walk = [&](const aiNode* n, int parent) {
        const int index = static_cast<int>(out.nodes.size());
        out.nodes.push_back({n->mName.C_Str(), parent, ToGlm(n->mTransformation)});
        byName.emplace(n->mName.C_Str(), index);
        meshNodes.emplace_back(n, index);
        for (unsigned c = 0; c < n->mNumChildren; ++c) walk(n->mChildren[c], index);
    };
    walk(scene->mRootNode, -1);

    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        ModelMaterial m;
        aiString name;
        scene->mMaterials[i]->Get(AI_MATKEY_NAME, name);
        m.name = name.C_Str();
        aiColor4D c(1, 1, 1, 1);
        if (scene->mMaterials[i]->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS) m.color = {c.r, c.g, c.b, c.a};
        out.materials.push_back(m);
    }

    const std::vector<glm::mat4> bind = out.Pose(-1, 0.0f);
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const auto& [node, index] : meshNodes)
        for (unsigned k = 0; k < node->mNumMeshes; ++k) {
            const aiMesh* src = scene->mMeshes[node->mMeshes[k]];
            if (!(src->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) continue;
            SkinMesh mesh;
            mesh.name = src->mName.C_Str();
            mesh.node = index;
            mesh.material = static_cast<int>(src->mMaterialIndex);
            for (unsigned v = 0; v < src->mNumVertices; ++v) {
                mesh.positions.emplace_back(src->mVertices[v].x, src->mVertices[v].y, src->mVertices[v].z);
                mesh.normals.push_back(src->HasNormals()
                                           ? glm::vec3(src->mNormals[v].x, src->mNormals[v].y, src->mNormals[v].z)
                                           : glm::vec3(0, 0, 1));
                mesh.uvs.push_back(src->HasTextureCoords(0)
                                       ? glm::vec2(src->mTextureCoords[0][v].x, src->mTextureCoords[0][v].y)
                                       : glm::vec2(0.0f));
            }
            for (unsigned f = 0; f < src->mNumFaces; ++f)
                if (src->mFaces[f].mNumIndices == 3)
                    for (int j = 0; j < 3; ++j) mesh.indices.push_back(src->mFaces[f].mIndices[j]);
            if (src->HasBones()) {
                mesh.boneIds.assign(src->mNumVertices, glm::ivec4(0));
                mesh.weights.assign(src->mNumVertices, glm::vec4(0.0f));
                for (unsigned b = 0; b < src->mNumBones; ++b) {
                    const aiBone* bone = src->mBones[b];
                    auto it = byName.find(bone->mName.C_Str());
                    mesh.bones.push_back({it == byName.end() ? index : it->second, ToGlm(bone->mOffsetMatrix)});
                    for (unsigned w = 0; w < bone->mNumWeights; ++w) {
                        const unsigned v = bone->mWeights[w].mVertexId;
                        if (v >= src->mNumVertices) continue;
                        auto& wt = mesh.weights[v];
                        for (int slot = 0; slot < 4; ++slot)
                            if (wt[slot] == 0.0f) {
                                wt[slot] = bone->mWeights[w].mWeight;
                                mesh.boneIds[v][slot] = static_cast<int>(b);
                                break;
                            }
                    }
                }
                for (auto& wt : mesh.weights) {
                    const float sum = wt.x + wt.y + wt.z + wt.w;
                    wt = sum > 0 ? wt / sum : glm::vec4(0.0f);
                }
            }
            std::vector<glm::vec3> p, n;
            out.meshes.push_back(std::move(mesh));
            out.Skin(static_cast<int>(out.meshes.size()) - 1, bind, p, n);
            for (const auto& v : p) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            if (out.meshes.back().indices.empty()) out.meshes.pop_back();
        }
    if (out.meshes.empty()) {
        if (error) *error = "model has no triangle mesh: " + path;
        return false;
    }
    out.boundsMin = lo;
    out.boundsMax = hi;

    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation* src = scene->mAnimations[a];
        const double tps = src->mTicksPerSecond > 0 ? src->mTicksPerSecond : 25.0;
        ModelAnimation anim;
        anim.name = src->mName.C_Str();
        anim.durationSeconds = src->mDuration / tps;
        for (unsigned c = 0; c < src->mNumChannels; ++c) {
            const aiNodeAnim* ch = src->mChannels[c];
            auto it = byName.find(ch->mNodeName.C_Str());
            if (it == byName.end()) continue;
            ModelAnimation::Channel channel;
            channel.node = it->second;
            for (unsigned k = 0; k < ch->mNumPositionKeys; ++k) {
                const auto& v = ch->mPositionKeys[k].mValue;
                channel.positions.emplace_back(ch->mPositionKeys[k].mTime / tps, glm::vec3(v.x, v.y, v.z));
            }
            for (unsigned k = 0; k < ch->mNumScalingKeys; ++k) {
                const auto& v = ch->mScalingKeys[k].mValue;
                channel.scales.emplace_back(ch->mScalingKeys[k].mTime / tps, glm::vec3(v.x, v.y, v.z));
            }
            for (unsigned k = 0; k < ch->mNumRotationKeys; ++k) {
                const auto& q = ch->mRotationKeys[k].mValue;
                channel.rotations.emplace_back(ch->mRotationKeys[k].mTime / tps, glm::quat(q.w, q.x, q.y, q.z));
            }
            anim.channels.push_back(std::move(channel));
        }
        out.animations.push_back(std::move(anim));
    }
    return true;
}

std::vector<glm::mat4> SkinnedModel::Pose(int anim, float seconds) const {
    std::vector<glm::mat4> local(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) local[i] = nodes[i].local;
    if (anim >= 0 && anim < static_cast<int>(animations.size())) {
        const double t = seconds;
        for (const auto& ch : animations[static_cast<size_t>(anim)].channels) {
            if (ch.node < 0 || ch.node >= static_cast<int>(nodes.size())) continue;
            const auto lerp3 = [](const glm::vec3& a, const glm::vec3& b, float f) { return a + (b - a) * f; };
            const glm::vec3 p = ch.positions.empty() ? glm::vec3(local[ch.node][3]) : Sample(ch.positions, t, lerp3);
            const glm::vec3 s = ch.scales.empty() ? glm::vec3(1.0f) : Sample(ch.scales, t, lerp3);
            const glm::quat q = ch.rotations.empty()
                                    ? glm::quat(1, 0, 0, 0)
                                    : Sample(ch.rotations, t, [](const glm::quat& a, const glm::quat& b, float f) {
                                          return glm::slerp(a, b, f);
                                      });
            local[static_cast<size_t>(ch.node)] = glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(q) *
                                                  glm::scale(glm::mat4(1.0f), s);
        }
    }
    std::vector<glm::mat4> global(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        global[i] = nodes[i].parent >= 0 ? global[static_cast<size_t>(nodes[i].parent)] * local[i] : local[i];
    return global;
}

void SkinnedModel::Skin(int m, const std::vector<glm::mat4>& pose, std::vector<glm::vec3>& positions,
                        std::vector<glm::vec3>& normals) const {
    const SkinMesh& mesh = meshes[static_cast<size_t>(m)];
    positions.resize(mesh.positions.size());
    normals.resize(mesh.normals.size());
    if (!mesh.Skinned()) {
        const glm::mat4 w = pose[static_cast<size_t>(mesh.node)];
        const glm::mat3 nw = glm::mat3(glm::transpose(glm::inverse(w)));
        for (size_t v = 0; v < mesh.positions.size(); ++v) {
            positions[v] = glm::vec3(w * glm::vec4(mesh.positions[v], 1.0f));
            normals[v] = glm::normalize(nw * mesh.normals[v]);
        }
        return;
    }
    std::vector<glm::mat4> bone(mesh.bones.size());
    for (size_t b = 0; b < bone.size(); ++b)
        bone[b] = pose[static_cast<size_t>(mesh.bones[b].node)] * mesh.bones[b].offset;
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        glm::mat4 k(0.0f);
        const glm::vec4 w = mesh.weights[v];
        for (int slot = 0; slot < 4; ++slot)
            if (w[slot] > 0) k += bone[static_cast<size_t>(mesh.boneIds[v][slot])] * w[slot];
        if (w.x + w.y + w.z + w.w <= 0) k = pose[static_cast<size_t>(mesh.node)];
        positions[v] = glm::vec3(k * glm::vec4(mesh.positions[v], 1.0f));
        const glm::vec3 n = glm::mat3(k) * mesh.normals[v];
        normals[v] = glm::length(n) > 1e-12f ? glm::normalize(n) : mesh.normals[v];
    }
}

} // namespace Quorvel::Models
