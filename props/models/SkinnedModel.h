#pragma once
// An imported model with its node tree, bones, morph targets, materials and animations (FBX,
// glTF/GLB, OBJ through Assimp), and our linear-blend skinning: the pose of an animation at a time
// gives each node's model-space matrix and each mesh's morph weights, and a skinned mesh's
// vertices follow the weighted matrices of its bones. Pictures of the materials (embedded, data
// URIs, side files of the model's folder) are decoded here; the view makes textures of them.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
struct PixelImage;
}

namespace Quorvel::Models {

struct ModelNode {
    std::string name;
    int parent = -1;
    glm::mat4 local{1.0f};
};

struct ModelBone {
    int node = -1;          // the node the bone follows
    glm::mat4 offset{1.0f}; // model space to the bone's space in the bind pose
};

struct SkinMesh {
    std::string name;
    int node = 0; // the node carrying the mesh
    int material = 0;
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    std::vector<ModelBone> bones;
    // Up to four bones per vertex (indices into bones) and their weights, summing to 1.
    std::vector<glm::ivec4> boneIds;
    std::vector<glm::vec4> weights;
    std::vector<glm::vec4> colours; // vertex colours; empty when the mesh has none
    // Morph targets: each vertex's offset from the base shape per target, and the weights the
    // mesh has when no animation drives them.
    std::vector<std::vector<glm::vec3>> morphPositions, morphNormals;
    std::vector<float> morphWeights;
    bool Skinned() const { return !bones.empty(); }
    bool Morphed() const { return !morphPositions.empty(); }
};

struct ModelMaterial {
    std::string name;
    glm::vec4 color{1.0f};
    // RGBA8 pictures, bottom row first as texture coordinates count; null when the material has none.
    std::shared_ptr<Engine::PixelImage> albedo;
    std::shared_ptr<Engine::PixelImage> metallicGloss; // metallic in red, green and blue, smoothness in alpha
};

struct ModelAnimation {
    struct Channel {
        int node = -1;
        std::vector<std::pair<double, glm::vec3>> positions, scales;
        std::vector<std::pair<double, glm::quat>> rotations;
    };
    // The morph weights of the meshes a node carries, per key.
    struct MorphChannel {
        int node = -1;
        std::vector<std::pair<double, std::vector<float>>> weights;
    };
    std::string name;
    double durationSeconds = 0;
    std::vector<Channel> channels; // times in seconds
    std::vector<MorphChannel> morphs;
};

class SkinnedModel {
public:
    std::vector<ModelNode> nodes; // parents before children
    std::vector<SkinMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelAnimation> animations;
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f}; // of the bind pose in model space

    // False with the reason when the file cannot be read or holds no triangle mesh.
    static bool Load(const std::string& path, SkinnedModel& out, std::string* error = nullptr);

    // Model-space matrices of every node: the bind pose, or animation `anim` at `seconds`
    // (held at its ends).
    std::vector<glm::mat4> Pose(int anim, float seconds) const;
    // The morph weights of mesh `m`: animation `anim` at `seconds` where it drives them, else the
    // mesh's own.
    std::vector<float> MorphWeights(int m, int anim, float seconds) const;
    // The vertices and normals of mesh `m` in its own space with morph `weights` applied.
    void Morph(int m, const std::vector<float>& weights, std::vector<glm::vec3>& positions,
               std::vector<glm::vec3>& normals) const;
    // The vertices and normals of mesh `m` in model space for a pose (its own morph weights when
    // `weights` is empty).
    void Skin(int m, const std::vector<glm::mat4>& pose, std::vector<glm::vec3>& positions,
              std::vector<glm::vec3>& normals, const std::vector<float>& weights = {}) const;
};

} // namespace Quorvel::Models
