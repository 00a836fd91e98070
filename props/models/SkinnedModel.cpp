/*
 * Reads a model file through Assimp into plain node, material, mesh and animation arrays, then
 * poses and deforms the meshes on the CPU. Load fills everything once; for a frame, Pose gives a
 * matrix per node, MorphWeights the weights of a mesh's shapes, and Skin combines both, calling
 * Morph before it applies bones. Everything refers to nodes by index, and a parent is stored
 * before its children, which Pose depends on. Load uses Pose and Skin itself to measure the bounds
 * at rest.
 */
#include "props/models/SkinnedModel.h"

#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "project/ModelImporter.h"
#include "project/ModelLoader.h"

#include <assimp/GltfMaterial.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>

namespace Quorvel::Models {

namespace {
// Assimp keeps a translation in a4, b4 and c4; after the transpose it is column 3, where Pose
// reads it.
glm::mat4 ToGlm(const aiMatrix4x4& m) {
    // Assimp is row major with column vectors; glm is column major.
    return glm::transpose(
        glm::mat4(m.a1, m.a2, m.a3, m.a4, m.b1, m.b2, m.b3, m.b4, m.c1, m.c2, m.c3, m.c4, m.d1, m.d2, m.d3, m.d4));
}

// The value at time t between sorted keys, held at the first or last key outside their span. With
// keys at 1 s and 3 s, t = 1.5 blends with f = 0.25. The list must not be empty, so callers test
// for that or drop empty lists beforehand.
template <class K, class V, class Lerp>
V Sample(const std::vector<std::pair<K, V>>& keys, double t, Lerp lerp) {
    if (t <= keys.front().first) return keys.front().second;
    if (t >= keys.back().first) return keys.back().second;
    // The two returns above leave t strictly between the first and last key, so hi is neither
    // begin nor end and hi - 1 exists.
    auto hi = std::lower_bound(keys.begin(), keys.end(), t, [](const auto& k, double v) { return k.first < v; });
    auto lo = hi - 1;
    const double span = hi->first - lo->first;
    const float f = span > 0 ? static_cast<float>((t - lo->first) / span) : 0.0f;
    return lerp(lo->second, hi->second, f);
}
// Rows turned bottom first: texture coordinates count from the picture's bottom.
std::shared_ptr<Engine::PixelImage> BottomFirst(std::shared_ptr<Engine::PixelImage> img) {
    // No picture or an empty one becomes null, so callers have a single case to test.
    if (!img || img->width <= 0 || img->height <= 0) return nullptr;
    const size_t row = static_cast<size_t>(img->width) * 4;
    // Rows are swapped in place at 4 bytes a pixel. With 5 rows, 0 and 4 then 1 and 3 change
    // places and row 2 stays.
    for (int y = 0; y < img->height / 2; ++y)
        std::swap_ranges(img->pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)),
                         img->pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y + 1)),
                         img->pixels.begin() +
                             static_cast<std::ptrdiff_t>(row * static_cast<size_t>(img->height - 1 - y)));
    return img;
}

// The picture a material names: embedded in the file (a GLB's buffer view or a data URI), or a
// side file of the model's folder. Null, logged, when there is none to read.
std::shared_ptr<Engine::PixelImage> Picture(const aiScene& scene, const std::string& modelPath, const aiString& ref) {
    std::shared_ptr<Engine::PixelImage> img;
    if (const aiTexture* t = scene.GetEmbeddedTexture(ref.C_Str())) {
        // Assimp marks a compressed picture (PNG, JPEG) by height 0, and its width is then the
        // size in bytes.
        if (t->mHeight == 0) {
            img = Engine::Resources::DecodeImage(reinterpret_cast<const std::uint8_t*>(t->pcData), t->mWidth);
        } else {
            img = std::make_shared<Engine::PixelImage>();
            img->width = static_cast<int>(t->mWidth);
            img->height = static_cast<int>(t->mHeight);
            // Raw texels lie in memory as blue, green, red, alpha, so they are copied by field
            // into our red-first order.
            for (size_t i = 0; i < static_cast<size_t>(t->mWidth) * t->mHeight; ++i)
                img->pixels.insert(img->pixels.end(), {t->pcData[i].r, t->pcData[i].g, t->pcData[i].b, t->pcData[i].a});
        }
    } else {
        std::string bytes, why;
        if (Project::ModelImporter::ReadSideFile(modelPath, ref.C_Str(), bytes, &why))
            img = Engine::Resources::DecodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        else Engine::Log::Warning("model " + modelPath + ": its picture " + ref.C_Str() + " was not read: " + why);
    }
    // A picture that could not be read or decoded is still null here and passes through as null.
    return BottomFirst(std::move(img));
}

// A glTF metallic-roughness picture (metal in blue, roughness in green) as a metallic-gloss one.
std::shared_ptr<Engine::PixelImage> MetallicGloss(std::shared_ptr<Engine::PixelImage> mr, float metallic,
                                                  float roughness) {
    if (!mr) return nullptr;
    // Works in place: metal goes into red, green and blue, smoothness (1 - roughness) into alpha.
    // With both factors 1, blue 128 gives metal 128 and green 64 gives alpha 191.
    for (size_t i = 0; i + 3 < mr->pixels.size(); i += 4) {
        const float metal = mr->pixels[i + 2] / 255.0f * metallic;
        // Read before green is overwritten below.
        const float smooth = 1.0f - mr->pixels[i + 1] / 255.0f * roughness;
        const auto m = static_cast<std::uint8_t>(std::clamp(metal, 0.0f, 1.0f) * 255.0f + 0.5f);
        mr->pixels[i] = mr->pixels[i + 1] = mr->pixels[i + 2] = m;
        mr->pixels[i + 3] = static_cast<std::uint8_t>(std::clamp(smooth, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    return mr;
}

ModelMaterial ReadMaterial(const aiScene& scene, const aiMaterial& src, const std::string& modelPath, bool gltf) {
    ModelMaterial m;
    aiString name;
    src.Get(AI_MATKEY_NAME, name);
    m.name = name.C_Str();
    // White remains when the material names no colour.
    aiColor4D c(1, 1, 1, 1);
    if (src.Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS) m.color = {c.r, c.g, c.b, c.a};
    aiString ref;
    // The base colour picture is preferred; the diffuse one is tried only while there is no
    // albedo, which includes a base colour picture that failed to read.
    for (aiTextureType type : {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE})
        if (!m.albedo && src.GetTexture(type, 0, &ref) == AI_SUCCESS) m.albedo = Picture(scene, modelPath, ref);
    // Limited to glTF because the channel layout that MetallicGloss expects is that format's own.
    if (gltf && src.GetTexture(aiTextureType_METALNESS, 0, &ref) == AI_SUCCESS) {
        // A factor that the file leaves out stays 1, which keeps the picture's values as they are.
        float metallic = 1.0f, roughness = 1.0f;
        src.Get(AI_MATKEY_METALLIC_FACTOR, metallic);
        src.Get(AI_MATKEY_ROUGHNESS_FACTOR, roughness);
        m.metallicGloss = MetallicGloss(Picture(scene, modelPath, ref), metallic, roughness);
    }
    return m;
}

template <class T>
std::vector<T> Lerp(const std::vector<T>& a, const std::vector<T>& b, float f) {
    std::vector<T> out(std::max(a.size(), b.size()), T(0));
    for (size_t i = 0; i < out.size(); ++i) {
        const T x = i < a.size() ? a[i] : T(0), y = i < b.size() ? b[i] : T(0);
        out[i] = x + (y - x) * f;
    }
    return out;
}

} // namespace

// Replaces the whole of out. The nodes are read first because meshes, bones and animations are
// tied to them by index; each mesh is then skinned at rest to grow the bounds, and key times are
// turned into seconds. A false return can leave out partly filled, so its contents count only
// after true. The error pointer may be null.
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
        // The index is taken before the children are walked, so a parent's index is smaller than
        // any of its children's. Indices also stay valid when the vector grows, where pointers
        // would not.
        const int index = static_cast<int>(out.nodes.size());
        out.nodes.push_back({n->mName.C_Str(), parent, ToGlm(n->mTransformation)});
        // With duplicate names the first node met keeps the entry, and bones and channels of that
        // name go to it.
        byName.emplace(n->mName.C_Str(), index);
        meshNodes.emplace_back(n, index);
        for (unsigned c = 0; c < n->mNumChildren; ++c) walk(n->mChildren[c], index);
    };
    walk(scene->mRootNode, -1);

    std::string ext = std::filesystem::path(path).extension().string();
    // Lowercased so that ".GLB" is taken for glTF too. The unsigned char parameter keeps tolower
    // defined for bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // Kept in the scene's order, because a mesh refers to its material by that index.
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
        out.materials.push_back(ReadMaterial(*scene, *scene->mMaterials[i], path, ext == ".gltf" || ext == ".glb"));

    // Animation -1 asks for the rest pose, made of the nodes' own transforms.
    const std::vector<glm::mat4> bind = out.Pose(-1, 0.0f);
    // Started inside out, so the first vertex sets both corners.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    // A mesh used by several nodes is stored once for each of them, as each copy is placed by its
    // own node.
    for (const auto& [node, index] : meshNodes)
        for (unsigned k = 0; k < node->mNumMeshes; ++k) {
            const aiMesh* src = scene->mMeshes[node->mMeshes[k]];
            // The sort by primitive type splits mixed meshes, so skipping point and line meshes
            // here loses no triangles.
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
            if (src->HasVertexColors(0))
                for (unsigned v = 0; v < src->mNumVertices; ++v)
                    mesh.colours.emplace_back(src->mColors[0][v].r, src->mColors[0][v].g, src->mColors[0][v].b,
                                              src->mColors[0][v].a);
            for (unsigned a = 0; a < src->mNumAnimMeshes; ++a) {
                const aiAnimMesh* target = src->mAnimMeshes[a];
                if (!target || target->mNumVertices != src->mNumVertices) continue;
                // Offsets start at zero, so a target without positions or normals leaves that part
                // of the base unchanged.
                std::vector<glm::vec3> dp(src->mNumVertices, glm::vec3(0.0f)), dn(src->mNumVertices, glm::vec3(0.0f));
                for (unsigned v = 0; v < src->mNumVertices; ++v) {
                    // The importer gives the target's shape; we keep its offset from the base.
                    if (target->HasPositions())
                        dp[v] = glm::vec3(target->mVertices[v].x - src->mVertices[v].x,
                                          target->mVertices[v].y - src->mVertices[v].y,
                                          target->mVertices[v].z - src->mVertices[v].z);
                    if (target->HasNormals() && src->HasNormals())
                        dn[v] = glm::vec3(target->mNormals[v].x - src->mNormals[v].x,
                                          target->mNormals[v].y - src->mNormals[v].y,
                                          target->mNormals[v].z - src->mNormals[v].z);
                }
                // The three lists grow together: one index means the same target in each.
                mesh.morphPositions.push_back(std::move(dp));
                mesh.morphNormals.push_back(std::move(dn));
                mesh.morphWeights.push_back(target->mWeight);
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
                    // A bone that matches no node name follows the mesh's own node.
                    mesh.bones.push_back({it == byName.end() ? index : it->second, ToGlm(bone->mOffsetMatrix)});
                    for (unsigned w = 0; w < bone->mNumWeights; ++w) {
                        const unsigned v = bone->mWeights[w].mVertexId;
                        if (v >= src->mNumVertices) continue;
                        auto& wt = mesh.weights[v];
                        // A weight of 0 marks a free slot. Each influence takes the first free
                        // one, and any beyond four would be dropped; the import step that limits
                        // bone weights keeps to four by default.
                        for (int slot = 0; slot < 4; ++slot)
                            if (wt[slot] == 0.0f) {
                                wt[slot] = bone->mWeights[w].mWeight;
                                mesh.boneIds[v][slot] = static_cast<int>(b);
                                break;
                            }
                    }
                }
                // Scales the weights to a sum of 1: 0.6 and 0.2 become 0.75 and 0.25. A vertex
                // without weights stays at zero, which Skin recognises.
                for (auto& wt : mesh.weights) {
                    const float sum = wt.x + wt.y + wt.z + wt.w;
                    wt = sum > 0 ? wt / sum : glm::vec4(0.0f);
                }
            }
            std::vector<glm::vec3> p, n;
            // Stored before skinning, because Skin finds the mesh by its index in this list.
            out.meshes.push_back(std::move(mesh));
            out.Skin(static_cast<int>(out.meshes.size()) - 1, bind, p, n);
            for (const auto& v : p) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            // Skinning had to come first, but a mesh left without triangles is not kept.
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
        // Files may leave the tick rate at 0, and 25 is then assumed: a duration of 50 ticks
        // becomes 2 seconds. Every key time below is divided by the same rate.
        const double tps = src->mTicksPerSecond > 0 ? src->mTicksPerSecond : 25.0;
        ModelAnimation anim;
        anim.name = src->mName.C_Str();
        anim.durationSeconds = src->mDuration / tps;
        for (unsigned c = 0; c < src->mNumChannels; ++c) {
            const aiNodeAnim* ch = src->mChannels[c];
            auto it = byName.find(ch->mNodeName.C_Str());
            // A channel for an unknown node has nothing to move and is dropped.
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
                // Both quaternion types are read here by name, and glm's constructor takes w
                // first.
                channel.rotations.emplace_back(ch->mRotationKeys[k].mTime / tps, glm::quat(q.w, q.x, q.y, q.z));
            }
            anim.channels.push_back(std::move(channel));
        }
        for (unsigned c = 0; c < src->mNumMorphMeshChannels; ++c) {
            const aiMeshMorphAnim* ch = src->mMorphMeshChannels[c];
            auto it = byName.find(ch->mName.C_Str());
            if (it == byName.end()) continue;
            ModelAnimation::MorphChannel morph;
            morph.node = it->second;
            for (unsigned k = 0; k < ch->mNumKeys; ++k) {
                const aiMeshMorphKey& key = ch->mKeys[k];
                // A key lists pairs of target and weight; they are spread into a list indexed by
                // target. Targets 0 and 2 with weights 1 and 0.5 give {1, 0, 0.5}. The limit below
                // also bounds how far one index can stretch the list.
                std::vector<float> w;
                for (unsigned v = 0; v < key.mNumValuesAndWeights; ++v) {
                    const unsigned target = key.mValues[v];
                    if (target >= 256) continue; // no mesh has so many targets
                    if (w.size() <= target) w.resize(target + 1, 0.0f);
                    w[target] = static_cast<float>(key.mWeights[v]);
                }
                morph.weights.emplace_back(key.mTime / tps, std::move(w));
            }
            // A channel without keys is left out, since Sample reads the first key
            // unconditionally.
            if (!morph.weights.empty()) anim.morphs.push_back(std::move(morph));
        }
        out.animations.push_back(std::move(anim));
    }
    return true;
}

// One matrix per node, from node space to model space. An index outside the animations gives the
// rest pose. The time is not wrapped: before the first key or after the last one a channel holds
// its end value, so looping is up to the caller.
std::vector<glm::mat4> SkinnedModel::Pose(int anim, float seconds) const {
    std::vector<glm::mat4> local(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) local[i] = nodes[i].local;
    if (anim >= 0 && anim < static_cast<int>(animations.size())) {
        const double t = seconds;
        for (const auto& ch : animations[static_cast<size_t>(anim)].channels) {
            if (ch.node < 0 || ch.node >= static_cast<int>(nodes.size())) continue;
            const auto lerp3 = [](const glm::vec3& a, const glm::vec3& b, float f) { return a + (b - a) * f; };
            // Without position keys the node keeps its own translation, read from column 3.
            const glm::vec3 p = ch.positions.empty() ? glm::vec3(local[ch.node][3]) : Sample(ch.positions, t, lerp3);
            const glm::vec3 s = ch.scales.empty() ? glm::vec3(1.0f) : Sample(ch.scales, t, lerp3);
            const glm::quat q = ch.rotations.empty()
                                    ? glm::quat(1, 0, 0, 0)
                                    : Sample(ch.rotations, t, [](const glm::quat& a, const glm::quat& b, float f) {
                                          return glm::slerp(a, b, f);
                                      });
            // Scale applies first, then rotation, then translation. The result replaces the node's
            // own transform instead of adding to it.
            local[static_cast<size_t>(ch.node)] = glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(q) *
                                                  glm::scale(glm::mat4(1.0f), s);
        }
    }
    std::vector<glm::mat4> global(nodes.size());
    // A single forward pass is enough because each parent's global matrix is finished before its
    // children need it.
    for (size_t i = 0; i < nodes.size(); ++i)
        global[i] = nodes[i].parent >= 0 ? global[static_cast<size_t>(nodes[i].parent)] * local[i] : local[i];
    return global;
}

// The weights of mesh m's targets at a time: the file's own weights unless a channel of the chosen
// animation drives the mesh's node. If several do, the last one counts. The mesh index is not
// checked.
std::vector<float> SkinnedModel::MorphWeights(int m, int anim, float seconds) const {
    const SkinMesh& mesh = meshes[static_cast<size_t>(m)];
    std::vector<float> w = mesh.morphWeights;
    if (anim < 0 || anim >= static_cast<int>(animations.size()) || !mesh.Morphed()) return w;
    for (const auto& ch : animations[static_cast<size_t>(anim)].morphs) {
        if (ch.node != mesh.node) continue;
        w = Sample(ch.weights, seconds,
                   [](const std::vector<float>& a, const std::vector<float>& b, float f) { return Lerp(a, b, f); });
        // Keys may list fewer or more targets than the mesh has; the result has exactly one weight
        // per target.
        w.resize(mesh.morphWeights.size(), 0.0f);
    }
    return w;
}

// Writes the base shape plus each target's offset times its weight: a coordinate of 1 with offset
// 2 and weight 0.5 becomes 2. Surplus weights are ignored, and targets without a weight add
// nothing. The outputs are overwritten.
void SkinnedModel::Morph(int m, const std::vector<float>& weights, std::vector<glm::vec3>& positions,
                         std::vector<glm::vec3>& normals) const {
    const SkinMesh& mesh = meshes[static_cast<size_t>(m)];
    positions = mesh.positions;
    normals = mesh.normals;
    for (size_t t = 0; t < mesh.morphPositions.size() && t < weights.size(); ++t) {
        const float w = weights[t];
        if (w == 0.0f) continue;
        for (size_t v = 0; v < positions.size(); ++v) {
            positions[v] += w * mesh.morphPositions[t][v];
            if (v < normals.size()) normals[v] += w * mesh.morphNormals[t][v];
        }
    }
    // Adding offsets changes a normal's length, so it is brought back to 1. One that has cancelled
    // out to almost nothing is left alone, as normalizing it would divide by zero.
    if (mesh.Morphed())
        for (auto& n : normals)
            if (glm::length(n) > 1e-12f) n = glm::normalize(n);
}

// Positions and normals of mesh m in model space. The pose must hold a matrix for each node of
// this model, as Pose returns it. Empty weights stand for the mesh's own morph weights, which is
// how Load measures the rest shape.
void SkinnedModel::Skin(int m, const std::vector<glm::mat4>& pose, std::vector<glm::vec3>& positions,
                        std::vector<glm::vec3>& normals, const std::vector<float>& weights) const {
    const SkinMesh& mesh = meshes[static_cast<size_t>(m)];
    std::vector<glm::vec3> shape, shapeNormals;
    // Morphing comes first because the target offsets are in the mesh's own space, before bones or
    // nodes move it.
    Morph(m, weights.empty() ? mesh.morphWeights : weights, shape, shapeNormals);
    positions.resize(mesh.positions.size());
    normals.resize(mesh.normals.size());
    if (!mesh.Skinned()) {
        const glm::mat4 w = pose[static_cast<size_t>(mesh.node)];
        // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
        // turns (1, 1, 0) into (0.5, 1, 0) before normalizing.
        const glm::mat3 nw = glm::mat3(glm::transpose(glm::inverse(w)));
        for (size_t v = 0; v < mesh.positions.size(); ++v) {
            positions[v] = glm::vec3(w * glm::vec4(shape[v], 1.0f));
            normals[v] = glm::normalize(nw * shapeNormals[v]);
        }
        return;
    }
    std::vector<glm::mat4> bone(mesh.bones.size());
    // The offset matrix brings a vertex from mesh space into the bone's space, and the node's pose
    // then carries it to model space, so the offset stands on the right.
    for (size_t b = 0; b < bone.size(); ++b)
        bone[b] = pose[static_cast<size_t>(mesh.bones[b].node)] * mesh.bones[b].offset;
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        // The bone matrices are summed by weight, which blends smoothly because the weights add up
        // to 1.
        glm::mat4 k(0.0f);
        const glm::vec4 w = mesh.weights[v];
        for (int slot = 0; slot < 4; ++slot)
            if (w[slot] > 0) k += bone[static_cast<size_t>(mesh.boneIds[v][slot])] * w[slot];
        // An unweighted vertex follows the mesh's node; the zero matrix would otherwise put it at
        // the origin.
        if (w.x + w.y + w.z + w.w <= 0) k = pose[static_cast<size_t>(mesh.node)];
        positions[v] = glm::vec3(k * glm::vec4(shape[v], 1.0f));
        const glm::vec3 n = glm::mat3(k) * shapeNormals[v];
        // Opposing bones can cancel a normal out; the morphed one is kept then, so no NaN comes
        // from normalizing.
        normals[v] = glm::length(n) > 1e-12f ? glm::normalize(n) : shapeNormals[v];
    }
}

} // namespace Quorvel::Models
