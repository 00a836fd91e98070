#include "project/ModelImporter.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/platform/BoundedFile.h"
#include "project/GltfCheck.h"
#include "project/ModelFolderIO.h"

#include <assimp/IOStream.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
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

// Runs `work` on a thread with a stack of `bytes` and waits for it (on this thread when no such
// thread can be made). The importer's readers and post-processing recurse once per node level.
void OnLargeStack(std::size_t bytes, const std::function<void()>& work) {
    pthread_attr_t attr;
    pthread_t thread;
    const bool made = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, bytes) == 0 &&
                      pthread_create(
                          &thread, &attr,
                          [](void* w) -> void* {
                              (*static_cast<const std::function<void()>*>(w))();
                              return nullptr;
                          },
                          const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attr);
    if (made) pthread_join(thread, nullptr);
    else work();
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

bool ModelImporter::ReadSideFile(const std::string& modelPath, const std::string& name, std::string& bytes,
                                 std::string* why) {
    bytes.clear();
    ModelFolderIO io(SideFileRoot(modelPath), kMaxFileBytes);
    const std::string file = (fs::absolute(modelPath).parent_path() / name).string();
    Assimp::IOStream* stream = io.Open(file.c_str());
    if (!stream) {
        if (why) *why = io.Refusal().empty() ? "the file " + name + " cannot be opened" : io.Refusal();
        return false;
    }
    bytes.resize(stream->FileSize());
    const bool read = bytes.empty() || stream->Read(bytes.data(), 1, bytes.size()) == bytes.size();
    io.Close(stream);
    if (!read) {
        bytes.clear();
        if (why) *why = "the file " + name + " could not be read to its end";
    }
    return read;
}

const aiScene* ModelImporter::Read(const std::string& path, unsigned postProcess, std::string* error) {
    importer_ = std::make_unique<Assimp::Importer>();
    // The caller reports a refused model (it knows the layer); only a side file left out of a
    // model that still loads is logged here.
    // The reason is shown to the user under the layer's name.
    auto fail = [&](const std::string& why) -> const aiScene* {
        if (error) *error = why;
        importer_.reset();
        return nullptr;
    };
    const std::string ext = LowerExtension(path);
    std::string why;
    {
        std::error_code ec;
        if (!fs::exists(path, ec))
            return fail(Extension::LocString("_model_file_missing") + " " + fs::path(path).filename().string());
        Engine::BoundedFile file;
        if (!file.Open(path, kMaxFileBytes, &why)) return fail("the file " + why);
        const GltfCheck::Limits limits{kMaxJsonDepth, kMaxNodeDepth, kMaxNodes, kMaxFileBytes};
        if ((ext == ".gltf" || ext == ".glb") && !GltfCheck::Check(file, ext == ".glb", limits, why)) return fail(why);
    }
    auto* io = new ModelFolderIO(SideFileRoot(path), kMaxFileBytes);
    importer_->SetIOHandler(io); // the importer owns it
    // Formats other than glTF are not checked before import, so the import, the tree check and the
    // release of a refused scene run on a stack far deeper than the main thread's.
    const aiScene* scene = nullptr;
    OnLargeStack(kImportStackBytes, [&] {
        scene = importer_->ReadFile(path, postProcess);
        if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode)
            why = io->Refusal().empty() ? std::string(importer_->GetErrorString()) : io->Refusal();
        else if (CheckScene(scene->mRootNode, why)) return;
        scene = nullptr;
        importer_->FreeScene();
    });
    if (!scene) return fail(why);
    if (!io->Refusal().empty()) Engine::Log::Warning("model " + path + ": " + io->Refusal());
    return scene;
}

} // namespace Quorvel::Project
