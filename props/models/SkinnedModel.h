#pragma once
// An imported model with its node tree, bones and animations (FBX, glTF/GLB, OBJ through
// Assimp), and our linear-blend skinning: the pose of an animation at a time gives each node's
// model-space matrix, and a skinned mesh's vertices follow the weighted matrices of its bones.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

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
    bool Skinned() const { return !bones.empty(); }
};

struct ModelMaterial {
    std::string name;
    glm::vec4 color{1.0f};
};

struct ModelAnimation {
    struct Channel {
        int node = -1;
        std::vector<std::pair<double, glm::vec3>> positions, scales;
        std::vector<std::pair<double, glm::quat>> rotations;
    };
    std::string name;
    double durationSeconds = 0;
    std::vector<Channel> channels; // times in seconds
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
    // The vertices and normals of mesh `m` in model space for a pose.
    void Skin(int m, const std::vector<glm::mat4>& pose, std::vector<glm::vec3>& positions,
              std::vector<glm::vec3>& normals) const;
};

} // namespace Quorvel::Models
