// The model importer on a model file inside a project's Models folder, as a model layer reads it:
// the first byte picks the format (glTF, GLB, OBJ, FBX) and the reader (the plain meshes or the
// layer's model with bones and animations), the rest is the file.
#include "fuzz/FuzzSupport.h"
#include "project/ModelLoader.h"
#include "props/models/SkinnedModel.h"

namespace {

const char* const kExtensions[] = {".gltf", ".glb", ".obj", ".fbx"};

std::filesystem::path Models() { return QvFuzz::WorkDir() / "proj" / "Models"; }

// Seeds (QV_FUZZ_SEED_DIR set: written there, then the program ends): a triangle in each text
// format with its selector byte, and a side file the inputs may name.
void WriteSeeds(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const std::string gltf =
        R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"children":[1]},{"mesh":0}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"buffers":[{"byteLength":36,"uri":)"
        R"("data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],)"
        R"("bufferViews":[{"buffer":0,"byteLength":36}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}]})";
    std::ofstream(dir / "triangle.gltf", std::ios::binary) << '\x00' << gltf;
    std::ofstream(dir / "skinned.gltf", std::ios::binary) << '\x04' << gltf;
    std::string glb = gltf;
    while (glb.size() % 4) glb += ' ';
    auto le32 = [](std::uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
        return s;
    };
    std::ofstream(dir / "triangle.glb", std::ios::binary)
        << '\x01' << "glTF" << le32(2) << le32(static_cast<std::uint32_t>(20 + glb.size()))
        << le32(static_cast<std::uint32_t>(glb.size())) << "JSON" << glb;
    std::ofstream(dir / "triangle.obj", std::ios::binary)
        << '\x02' << "mtllib side.mtl\nusemtl red\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QvFuzz::InitOrWriteSeeds(WriteSeeds);
    std::filesystem::create_directories(Models());
    std::ofstream(Models() / "side.mtl") << "newmtl red\nKd 1 0 0\n";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string name = std::string("Fuzz") + kExtensions[data[0] & 3];
    const auto file = QvFuzz::WriteInput("proj/Models/" + name, data + 1, size - 1);
    std::string error;
    if (data[0] & 4) {
        Quorvel::Models::SkinnedModel model;
        if (Quorvel::Models::SkinnedModel::Load(file.string(), model, &error)) {
            const auto pose = model.Pose(model.animations.empty() ? -1 : 0, 0.5f);
            std::vector<glm::vec3> p, n;
            for (int m = 0; m < static_cast<int>(model.meshes.size()); ++m) model.Skin(m, pose, p, n);
        }
    } else {
        Quorvel::Project::ModelData model;
        Quorvel::Project::ModelLoader::Load(file.string(), model, &error);
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return 0;
}
