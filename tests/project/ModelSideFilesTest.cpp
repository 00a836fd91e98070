// A picked model comes with the files it names, whatever they are called: a glTF's buffer and
// pictures (in folders of their own, with escaped names), an OBJ's material library and its
// textures. Missing ones are named to the user; names leading out of the model's folder are not
// followed; a compressed model the importer cannot decode is refused in words.
#include "ProjectFixture.h"

#include "core/Env.h"
#include "core/TempDir.h"
#include "engine/ui/PngFile.h"
#include "ops/OPNewMedia.h"
#include "project/ModelLoader.h"
#include "project/ModelSideFiles.h"
#include "project/ProjectCleaner.h"
#include "project/ProjectHooks.h"
#include "support/ModelFiles.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace QvTest;
namespace fs = std::filesystem;
using Quorvel::Ops::OPNewModel;
using Quorvel::Project::ModelData;
using Quorvel::Project::ModelLoader;
using Quorvel::Project::ModelSideFiles;

namespace {

// A real PNG file of one opaque pixel.
std::string Png(unsigned char r, unsigned char g, unsigned char b) {
    const unsigned char px[4] = {r, g, b, 255};
    return Engine::UI::EncodePng(1, 1, px);
}

// The messages the import shows while it lives.
struct ShownInfo {
    std::string title, text;
    // Initialized before the constructor body replaces the hook, so it holds the hook that was
    // there before; the destructor puts it back.
    decltype(Quorvel::Project::ProjectHooks::ShowInfo) kept = Quorvel::Project::ProjectHooks::Get().ShowInfo;
    ShownInfo() {
        UseEnglishStrings();
        // The hook points at this object, which therefore must stay where it is until the
        // destructor has run. Only the last message is kept, and an empty title and text mean that
        // none was shown.
        Quorvel::Project::ProjectHooks::Get().ShowInfo = [this](const std::string& t, const std::string& m) {
            title = t;
            text = m;
        };
    }
    ~ShownInfo() { Quorvel::Project::ProjectHooks::Get().ShowInfo = kept; }
};

// A download folder with a model and a project's Models folder to import it into.
struct Import {
    TempDir dir;
    // Nothing here creates this folder, so the import has to make it. It sits under proj, apart
    // from the download folder, and a file found in it can only have been copied there.
    fs::path models = dir.Path() / "proj" / "Models";
    std::string Pick(const std::string& name) const { return (dir.Path() / "download" / name).string(); }
    void Put(const std::string& name, const std::string& bytes) const { dir.Write("download/" + name, bytes); }
};

} // namespace

TEST(ModelSideFiles, AGltfComesWithTheBufferAndPicturesItNamesWhateverTheirNames) {
    Import f;
    // The picture is written with %20 in the glTF but with a space on disk, so the name must be
    // unescaped before the file is looked up. The second image is a data URI that carries its own
    // bytes, and must be neither looked for nor reported missing.
    f.Put("Duck.gltf", QuadGltf("Duck0.bin", "maps/Duck%20Skin.png", true,
                                R"(,"images":[{"uri":"maps/Duck%20Skin.png"},{"uri":"data:image/png;base64,)" +
                                    Base64(Png(0, 0, 255)) + R"("}])"));
    f.Put("Duck0.bin", QuadBytes());
    f.Put("maps/Duck Skin.png", Png(255, 0, 0));
    f.Put("unrelated.png", Png(0, 0, 0));
    ShownInfo shown;
    const std::string model = OPNewModel::ImportModelFile(f.Pick("Duck.gltf"), f.models.string());
    EXPECT_EQ(fs::path(model), f.models / "Duck.gltf");
    EXPECT_TRUE(fs::is_regular_file(f.models / "Duck0.bin"));
    EXPECT_TRUE(fs::is_regular_file(f.models / "maps" / "Duck Skin.png")) << "kept at its place beside the model";
    EXPECT_FALSE(fs::exists(f.models / "unrelated.png")) << "only what the model names";
    EXPECT_EQ(shown.title, "") << shown.text;
    ModelData m;
    std::string error;
    // Loads the imported copy, so the names in the glTF must still lead to the files at their new
    // places.
    EXPECT_TRUE(ModelLoader::Load(model, m, &error)) << error;
}

TEST(ModelSideFiles, AMissingFileIsNamedAndAModelWithoutItsBufferIsNotAdded) {
    Import f;
    f.Put("Box.gltf", QuadGltf("Box.bin", "box.png", false));
    f.Put("Box.bin", QuadBytes());
    {
        // The inner block puts the earlier hook back before the next ShownInfo is made, so the
        // second import starts with empty messages.
        ShownInfo shown;
        const std::string model = OPNewModel::ImportModelFile(f.Pick("Box.gltf"), f.models.string());
        EXPECT_EQ(fs::path(model), f.models / "Box.gltf") << "a missing picture leaves the model plain";
        // The title reaches the hook as its string key, while the text arrives in words.
        EXPECT_EQ(shown.title, "_model_files_missing_title");
        EXPECT_NE(shown.text.find("box.png"), std::string::npos) << shown.text;
        EXPECT_NE(shown.text.find("shows without them"), std::string::npos) << shown.text;
    }
    f.Put("Lost.gltf", QuadGltf("Lost0.bin", "", false));
    ShownInfo shown;
    // A missing picture is only reported, but a missing buffer stops the import: the result is
    // empty and the glTF is not left behind in Models.
    EXPECT_EQ(OPNewModel::ImportModelFile(f.Pick("Lost.gltf"), f.models.string()), "");
    EXPECT_NE(shown.text.find("Lost0.bin"), std::string::npos) << shown.text;
    EXPECT_NE(shown.text.find("was not added"), std::string::npos) << shown.text;
    EXPECT_FALSE(fs::exists(f.models / "Lost.gltf"));

    // A buffer that went missing after the import is named when the model is read.
    ModelData m;
    std::string error;
    // Box.gltf was imported with its buffer in the block above, so only this removal can make the
    // load fail.
    fs::remove(f.models / "Box.bin");
    EXPECT_FALSE(ModelLoader::Load((f.models / "Box.gltf").string(), m, &error));
    EXPECT_NE(error.find("This file of the model is missing: Box.bin"), std::string::npos) << error;
}

TEST(ModelSideFiles, NamesLeadingOutOfTheModelsFolderAreNotCopied) {
    Import f;
    // The file exists just above the download folder, so both the relative and the absolute name
    // lead to something real. If it is not copied, the reason is where it lies and not that it is
    // absent.
    f.dir.Write("secret.png", Png(1, 2, 3));
    f.Put("Sneaky.gltf",
          QuadGltf("Sneaky.bin", "../secret.png", false,
                   R"(,"images":[{"uri":"../secret.png"},{"uri":")" + f.dir.File("secret.png") + R"("}])"));
    f.Put("Sneaky.bin", QuadBytes());
    ShownInfo shown;
    EXPECT_EQ(fs::path(OPNewModel::ImportModelFile(f.Pick("Sneaky.gltf"), f.models.string())),
              f.models / "Sneaky.gltf");
    // This is where \"../secret.png\" would land if the name were simply joined to the Models
    // folder.
    EXPECT_FALSE(fs::exists(f.models.parent_path() / "secret.png"));
    // Walks the whole project folder, so a copy put under another name or in a sub-folder is found
    // as well.
    for (auto it = fs::recursive_directory_iterator(f.dir.Path() / "proj"); it != fs::recursive_directory_iterator();
         ++it)
        EXPECT_NE(it->path().extension(), ".png") << it->path();
    // The user is told which name was not followed, although the model itself is imported.
    EXPECT_NE(shown.text.find("../secret.png"), std::string::npos) << shown.text;
}

TEST(ModelSideFiles, AnObjComesWithItsMaterialLibraryAndItsTextures) {
    Import f;
    // The library's name has a space in it, so everything after mtllib has to be read as one name.
    f.Put("ship.obj", "mtllib paint shop.mtl\nusemtl hull\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\n");
    // The options before the first texture, \"-s 1 1 1\", must be skipped to reach its name. The
    // second texture has none, and comes from a bump line.
    f.Put("paint shop.mtl", "newmtl hull\nKd 1 1 1\nmap_Kd -s 1 1 1 tex/hull.png\nbump rivets.png\n");
    f.Put("tex/hull.png", Png(9, 9, 9));
    f.Put("rivets.png", Png(8, 8, 8));
    ShownInfo shown;
    EXPECT_EQ(fs::path(OPNewModel::ImportModelFile(f.Pick("ship.obj"), f.models.string())), f.models / "ship.obj");
    for (const char* name : {"paint shop.mtl", "tex/hull.png", "rivets.png"})
        EXPECT_TRUE(fs::is_regular_file(f.models / name)) << name;
    EXPECT_EQ(shown.title, "") << shown.text;
    // Reads the imported copy. The library comes first, followed by the two textures, which are
    // named only inside the library.
    const auto named = ModelSideFiles::Of((f.models / "ship.obj").string());
    ASSERT_EQ(named.size(), 3u);
    EXPECT_EQ(named[0].name, "paint shop.mtl");
    EXPECT_FALSE(named[0].required) << "an OBJ loads without its library, plain";
}

TEST(ModelSideFiles, ACompressedModelIsRefusedSayingTheCompressionIsNotSupported) {
    Import f;
    // The buffer is present, so a refusal below cannot come from a missing file.
    f.Put("Quad.bin", QuadBytes());
    UseEnglishStrings();
    for (const char* compression :
         {"EXT_meshopt_compression", "KHR_meshopt_compression", "KHR_draco_mesh_compression"}) {
        const std::string name = std::string(compression) + ".gltf";
        f.Put(name, QuadGltf("Quad.bin", "", false,
                             std::string(R"(,"extensionsUsed":[")") + compression + R"("],"extensionsRequired":[")" +
                                 compression + R"("])"));
        ModelData m;
        std::string error;
        EXPECT_FALSE(ModelLoader::Load(f.Pick(name), m, &error)) << compression;
        EXPECT_NE(error.find("compressed in a way this app cannot read"), std::string::npos) << error;
        // The message must also carry the extension's own name, so the user can tell which
        // compression it was.
        EXPECT_NE(error.find(compression), std::string::npos) << error;
    }
    // Used but not required: the file carries plain meshes too and loads.
    f.Put("optional.gltf", QuadGltf("Quad.bin", "", false, R"(,"extensionsUsed":["KHR_draco_mesh_compression"])"));
    ModelData m;
    std::string error;
    EXPECT_TRUE(ModelLoader::Load(f.Pick("optional.gltf"), m, &error)) << error;
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the test that needs a project
// gets a suite of its own.
class ModelSideFilesInAProject : public ProjectTest {};

// A clean of the project keeps what a used model names, also in folders of its own below the
// Models folder, and still removes what nothing names there.
TEST_F(ModelSideFilesInAProject, TheCleanKeepsThePicturesAUsedModelNames) {
    const fs::path models = Folder() / Quorvel::Env::LocalModelFolderName;
    const auto put = [&](const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the clean looks at them. Binary mode keeps them unchanged.
        std::ofstream(file, std::ios::binary) << bytes;
    };
    put(models / "Duck.gltf", QuadGltf("Duck0.bin", "maps/Duck%20Skin.png", false));
    put(models / "Duck0.bin", QuadBytes());
    put(models / "maps" / "Duck Skin.png", Png(1, 1, 1));
    // Lies in the same folder as the picture in use, so the cleaner has to decide file by file and
    // cannot keep or drop the folder as a whole.
    put(models / "maps" / "old.png", Png(2, 2, 2));
    // This layer names only the glTF. The buffer and the picture survive only if the cleaner reads
    // the names inside that file.
    AddFile(static_cast<int>(Quorvel::Project::MediaRef::Kind::Model), (models / "Duck.gltf").string());
    Quorvel::Project::ProjectCleaner::Clean(*Quorvel::OpenProject::Current().Root);
    EXPECT_TRUE(fs::exists(models / "maps" / "Duck Skin.png"));
    EXPECT_TRUE(fs::exists(models / "Duck0.bin"));
    EXPECT_TRUE(fs::exists(models / "Duck.gltf"));
    EXPECT_FALSE(fs::exists(models / "maps" / "old.png"));
}
