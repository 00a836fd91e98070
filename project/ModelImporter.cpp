#include "project/ModelImporter.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/platform/BoundedFile.h"
#include "project/GltfCheck.h"
#include "project/ModelFolderIO.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace Quorvel::Project {

namespace fs = std::filesystem;

namespace {

std::string LowerExtension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// Depth and size of the imported tree, without recursion (formats the glTF check does not cover).
bool CheckScene(const aiNode* root, std::string& why) {
    std::vector<std::pair<const aiNode*, int>> stack{{root, 1}};
    std::size_t count = 0;
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > ModelImporter::kMaxNodeDepth) {
            why = "its node tree is more than " + std::to_string(ModelImporter::kMaxNodeDepth) + " levels deep";
            return false;
        }
        if (++count > ModelImporter::kMaxNodes) {
            why = "its node tree has more than " + std::to_string(ModelImporter::kMaxNodes) + " nodes";
            return false;
        }
        for (unsigned c = 0; c < node->mNumChildren; ++c)
            if (node->mChildren[c]) stack.emplace_back(node->mChildren[c], depth + 1);
    }
    return true;
}

} // namespace

ModelImporter::ModelImporter() = default;
ModelImporter::~ModelImporter() = default;

std::string ModelImporter::SideFileRoot(const std::string& modelPath) {
    const fs::path file = fs::absolute(modelPath);
    for (fs::path p = file.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (p.filename() == Env::LocalModelFolderName) return p.string();
    return file.parent_path().string();
}

const aiScene* ModelImporter::Read(const std::string& path, unsigned postProcess, std::string* error) {
    importer_ = std::make_unique<Assimp::Importer>();
    auto fail = [&](const std::string& why) -> const aiScene* {
        const std::string line = "model " + path + " refused: " + why;
        Engine::Log::Warning(line);
        if (error) *error = line;
        importer_.reset();
        return nullptr;
    };
    const std::string ext = LowerExtension(path);
    std::string why;
    if (ext == ".gltf" || ext == ".glb") {
        std::string bytes;
        if (!Engine::BoundedFile::ReadAll(path, kMaxFileBytes, bytes, &why)) return fail("the file " + why);
        const GltfCheck::Limits limits{kMaxJsonDepth, kMaxNodeDepth, kMaxNodes, kMaxFileBytes};
        if (!GltfCheck::Check(bytes, ext == ".glb", limits, why)) return fail(why);
    } else {
        Engine::BoundedFile probe;
        if (!probe.Open(path, kMaxFileBytes, &why)) return fail("the file " + why);
    }
    auto* io = new ModelFolderIO(SideFileRoot(path), kMaxFileBytes);
    importer_->SetIOHandler(io); // the importer owns it
    const aiScene* scene = importer_->ReadFile(path, postProcess);
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode) {
        why = importer_->GetErrorString();
        if (!io->Refusal().empty()) why = io->Refusal();
        if (error) *error = "can't load model " + path + ": " + why;
        importer_.reset();
        return nullptr;
    }
    if (!CheckScene(scene->mRootNode, why)) return fail(why);
    return scene;
}

} // namespace Quorvel::Project
