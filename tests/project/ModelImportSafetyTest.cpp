// Model files come from outside: the importer reads only regular files of bounded size, side files
// (buffers, material libraries) only from inside the project's Models folder, and refuses glTF
// files whose sizes, nesting or node trees would make it allocate or recurse without bound.
#include "core/TempDir.h"
#include "project/ModelImporter.h"
#include "project/ModelLoader.h"
#include "support/ModelFiles.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

using namespace QvTest;
namespace fs = std::filesystem;
using Quorvel::Project::ModelData;
using Quorvel::Project::ModelImporter;
using Quorvel::Project::ModelLoader;

namespace {

// Writes the lowest byte first whatever the machine's own order, as GLB headers need. For 1u << 30
// the bytes are 00 00 00 40.
std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

// The smallest OBJ with a face. The cases below add one bad property to it, so a refusal cannot be
// blamed on the mesh.
const char* kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// A scratch folder with a project's Models folder and, beside the project, files a model must not reach.
struct ModelFolder {
    // Must stay above models, whose initializer calls dir.Path(); members are initialized in the
    // order they are declared.
    TempDir dir;
    fs::path models = dir.Path() / "proj" / "Models";
    ModelFolder() {
        // Made by the same helper as the permitted buffer, so if it were read it would give a mesh
        // and not a parse error.
        dir.Write("secret.bin", TriangleBytes(7.0f));
        dir.Write("secret.mtl", "newmtl leaked\nKd 1 0 0\nnewmtl unused\nKd 0 0 1\n");
        dir.Write("proj/Models/tri.bin", TriangleBytes());
    }
    // Returns the full path, so a case table can create a file and name it in one expression.
    std::string Write(const std::string& name, const std::string& text) const {
        dir.Write("proj/Models/" + name, text);
        return (models / name).string();
    }
};

} // namespace

TEST(ModelImportSafety, SideFilesAreReadOnlyFromInsideTheModelsFolder) {
    ModelFolder f;
    // By its path the link is inside the Models folder and only its target is not, so comparing
    // path text alone would let it through.
    fs::create_symlink(f.dir.Path() / "secret.bin", f.models / "link.bin");
    // Building the table writes the files, so all five exist before the first load. The second
    // case sets the boundary: from Models/car, \"../tri.bin\" is Models/tri.bin, which leaves the
    // model's own folder but not the Models folder. From Models itself, \"../../secret.bin\" ends
    // up above the project.
    const struct {
        const char* what;
        std::string file;
        bool loads;
    } cases[] = {
        {"a buffer beside the model", f.Write("ok.gltf", ChainGltf(3, "tri.bin")), true},
        {"a buffer in the Models folder above a sub-folder", f.Write("car/car.gltf", ChainGltf(1, "../tri.bin")), true},
        {"a buffer up and out of the project", f.Write("leak.gltf", ChainGltf(1, "../../secret.bin")), false},
        {"a buffer by absolute path", f.Write("abs.gltf", ChainGltf(1, (f.dir.Path() / "secret.bin").string())), false},
        {"a buffer linked to a file outside", f.Write("link.gltf", ChainGltf(1, "link.bin")), false},
    };
    for (const auto& c : cases) {
        ModelData m;
        std::string error;
        EXPECT_EQ(ModelLoader::Load(c.file, m, &error), c.loads) << c.what << ": " << error;
        if (c.loads) {
            EXPECT_FLOAT_EQ(m.boundsMax.x, 1.0f) << c.what;
        } else {
            // Returning false is not enough; the output must hold no meshes either.
            EXPECT_EQ(m.meshes.size(), 0u) << c.what << ": the outside file's bytes became vertices";
        }
    }

    // An OBJ keeps its own material library and loses one outside the folder (the mesh still loads):
    // a library read adds its unused material too.
    f.Write("own.mtl", "newmtl mine\nKd 0 1 0\nnewmtl unused\nKd 0 0 1\n");
    const struct {
        const char* file;
        const char* library;
        const char* material;
        bool found;
    } objs[] = {{"own.obj", "own.mtl", "mine", true}, {"leak.obj", "../../secret.mtl", "leaked", false}};
    for (const auto& o : objs) {
        ModelData m;
        std::string error;
        const std::string path = f.Write(o.file, std::string("mtllib ") + o.library + "\nusemtl " + o.material + "\n" +
                                                     kTriangleObj);
        // Both files have to load: a library that is refused leaves the OBJ without its materials
        // but is not an error.
        ASSERT_TRUE(ModelLoader::Load(path, m, &error)) << o.file << ": " << error;
        // No face uses \"unused\", so the name can come only from the text of the library. The
        // name after usemtl would prove less, since it stands in the OBJ itself.
        EXPECT_EQ(std::count(m.materials.begin(), m.materials.end(), "unused") > 0, o.found) << o.file;
    }
}

TEST(ModelImportSafety, FilesThatAreNotRegularOrTooLargeAreRefusedWithoutReading) {
    // The messages are compared as English text below, so the language has to be fixed first.
    UseEnglishStrings();
    ModelFolder f;
    // Opening a pipe that has no writer blocks, so a loader that opened the file before checking
    // its type would hang here.
    ASSERT_EQ(::mkfifo((f.models / "fifo.obj").c_str(), 0600), 0);
    fs::create_directories(f.models / "folder.obj");
    const std::string huge = f.Write("huge.obj", kTriangleObj);
    // One byte past the limit is the smallest size that must be refused. The file still starts
    // with a valid triangle, so only its size can be the reason.
    fs::resize_file(huge, ModelImporter::kMaxFileBytes + 1); // sparse: nothing is written
    // 20 bytes whose header claims a 1 GiB JSON chunk.
    const std::string glb = f.Write("claims.glb", "glTF" + Le32(2) + Le32(20) + Le32(1u << 30) + "JSON");
    // The header here gives a total length of 1 GiB and a chunk of 4 bytes; in the file above the
    // total is right and the chunk length is the false one. Both files are five fields of 4 bytes,
    // 20 in all, and both messages must quote 1u << 30 as 1073741824.
    const std::string truncated = f.Write("long.glb", "glTF" + Le32(2) + Le32(1u << 30) + Le32(4) + "JSON");
    const struct {
        std::string file;
        const char* message;
    } cases[] = {
        {(f.models / "fifo.obj").string(), "not a regular file"},
        {(f.models / "folder.obj").string(), "not a regular file"},
        {huge, "more than the"},
        {glb, "claims 1073741824 bytes"},
        {truncated, "claims 1073741824 bytes"},
        {(f.models / "missing.gltf").string(), "This file of the model is missing: missing.gltf"},
    };
    for (const auto& c : cases) {
        ModelData m;
        std::string error;
        EXPECT_FALSE(ModelLoader::Load(c.file, m, &error)) << c.file;
        // Checking the text as well as the result catches a file refused for some other reason
        // than the one its case is about.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.file << ": " << error;
    }
}

TEST(ModelImportSafety, GltfTreesTooDeepLargeOrCyclicAreRefusedBeforeImport) {
    ModelFolder f;
    std::string fan; // node i uses node i+1 twice: 2^40 nodes once expanded
    for (int i = 0; i < 40; ++i)
        fan += (i ? "," : "") + std::string("{\"children\":[") + std::to_string(i + 1) + "," + std::to_string(i + 1) +
               "]}";
    // Node 40, the child that node 39 names. Without it that index would point at nothing and the
    // file could be refused for that instead. The file itself lists only 41 nodes.
    fan += ",{\"mesh\":0}";
    std::string gltf = ChainGltf(1, "tri.bin");
    // Works on a copy, so each case starts from the same one-node file. If ChainGltf ever wrote
    // its node list differently, find would return npos and replace would throw, so the case could
    // not pass unnoticed with the old nodes.
    auto withNodes = [&](const std::string& nodes) {
        std::string g = gltf;
        const std::string mark = "\"nodes\":[{\"mesh\":0}]";
        return g.replace(g.find(mark), mark.size(), "\"nodes\":[" + nodes + "]");
    };
    // The brackets balance and the text is valid JSON, so the depth is the only thing to refuse.
    const std::string nested = R"({"asset":{"version":"2.0"},"extras":)" + std::string(100000, '[') +
                               std::string(100000, ']') + "}";
    // In the cycle case node 0 names node 1 and node 1 names node 0, so a walk that only followed
    // children would not end.
    const struct {
        const char* what;
        std::string file;
        const char* message;
    } cases[] = {
        {"20,000 levels", f.Write("deep.gltf", ChainGltf(20000, "tri.bin")), "levels deep"},
        {"one level past the limit", f.Write("limit.gltf", ChainGltf(ModelImporter::kMaxNodeDepth + 1, "tri.bin")),
         "levels deep"},
        {"a node reused until the tree explodes", f.Write("fan.gltf", withNodes(fan)), "nodes"},
        {"a cycle", f.Write("cycle.gltf", withNodes(R"({"children":[1]},{"children":[0],"mesh":0})")), "cycle"},
        {"JSON nested 100,000 deep", f.Write("nested.gltf", nested), "nested more than"},
        {"a buffer claiming a terabyte",
         f.Write("buffer.gltf",
                 [&] {
                     std::string g = gltf;
                     // The text searched for is 17 characters long, and 36 bytes is three vertices
                     // of three 4-byte floats. The closing bracket in it ties the match to the
                     // last entry of a list. The new size is written with an exponent, so the
                     // check must read that number form too.
                     return g.replace(g.find("\"byteLength\":36}]"), 17, "\"byteLength\":1e12}]");
                 }()),
         "a buffer claims"},
    };
    for (const auto& c : cases) {
        ModelData m;
        std::string error;
        EXPECT_FALSE(ModelLoader::Load(c.file, m, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    ModelData m;
    std::string error;
    // Together with limit.gltf above this fixes the bound from both sides: kMaxNodeDepth loads and
    // one level more is refused.
    EXPECT_TRUE(
        ModelLoader::Load(f.Write("deepest.gltf", ChainGltf(ModelImporter::kMaxNodeDepth, "tri.bin")), m, &error))
        << "a tree as deep as the limit still loads: " << error;
}
