#pragma once
// The one door through which model files (and the buffers, material libraries and textures they
// name) are read. A model comes from outside, so: only regular files of bounded size, side files
// only from inside the project's Models folder, and a glTF checked before the importer sees it
// (chunk sizes against the file, JSON nesting, node tree depth and size), so no input can make it
// allocate what the file does not hold or recurse without end.
#include <cstdint>
#include <memory>
#include <string>

struct aiScene;
namespace Assimp {
class Importer;
}

namespace Quorvel::Project {

class ModelImporter {
public:
    // A model file, and each file it names.
    static constexpr std::uint64_t kMaxFileBytes = 512ull << 20;
    // Deepest node tree accepted (real rigs are a few dozen levels).
    static constexpr int kMaxNodeDepth = 512;
    // Nodes of the imported tree, counting a node once for each place it is used.
    static constexpr std::size_t kMaxNodes = 200000;
    // Nesting of a glTF's JSON text.
    static constexpr int kMaxJsonDepth = 128;
    // Stack of the thread the import runs on (reserved, touched only as deep as the tree goes).
    static constexpr std::size_t kImportStackBytes = 256u << 20;

    ModelImporter();
    ~ModelImporter();

    // The scene of `path` after `postProcess` (aiPostProcessSteps), owned by this importer and valid
    // until it goes; null with the reason.
    const aiScene* Read(const std::string& path, unsigned postProcess, std::string* error);

    // The folder a model's side files must lie in: its nearest ancestor named Models, else its own folder.
    static std::string SideFileRoot(const std::string& modelPath);
    // The bytes of the file `name` (relative to the model's folder) that a model names, read by the
    // same rule as the importer's side files; false with the reason.
    static bool ReadSideFile(const std::string& modelPath, const std::string& name, std::string& bytes,
                             std::string* why = nullptr);

private:
    std::unique_ptr<Assimp::Importer> importer_;
};

} // namespace Quorvel::Project
