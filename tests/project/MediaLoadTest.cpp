/*
 * Takes media files from disk through the opening of a saved project, the model loader, the
 * new-media operations and the import of archives. One set of small files is made per process, by
 * running ffmpeg and writing a cube, and the tests copy or load from it. Loading a project and
 * importing picked files go on after the call that starts them, so those tests keep calling Update
 * until the work ends. Each test first asserts that the set was made, so a machine without ffmpeg
 * fails there and not deeper in.
 */
#include "ProjectFixture.h"

#include "media/QVUI.h"
#include "model/OpenProject.h"
#include "model/nodes/Guid.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "ops/OPNewMedia.h"
#include "project/ModelLoader.h"
#include "project/ProjectArchive.h"
#include "project/ProjectFiles.h"

#include <gtest/gtest.h>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace QvTest;
namespace fs = std::filesystem;
using Quorvel::Env;
using Quorvel::Project::ELoadMode;
using Quorvel::Project::MediaRef;

namespace {

// AddFile and FileLayer carry the kind as a plain int; Open in the fixture casts it back to the
// enum.
int K(MediaRef::Kind k) { return static_cast<int>(k); }

// The command goes through the shell: the output path is quoted, while args is split into separate
// options. -nostdin and -y keep ffmpeg from waiting for an answer. Success needs both a zero exit
// status and a file at the output path.
bool Ffmpeg(const std::string& args, const fs::path& out) {
    const std::string cmd = "ffmpeg -nostdin -y -loglevel error " + args + " '" + out.string() + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 && fs::exists(out);
}

// Writes `from` in the format of `to`'s extension with the model library's own exporter.
bool Convert(const std::string& from, const fs::path& to) {
    Assimp::Importer importer;
    // The scene belongs to the importer, so the importer has to live until Export has read the
    // scene.
    const aiScene* scene = importer.ReadFile(from, aiProcess_Triangulate);
    if (!scene) return false;
    const std::string ext = to.extension().string();
    // An extension other than .gltf or .glb falls through to ASCII FBX.
    const char* format = ext == ".gltf" ? "gltf2" : ext == ".glb" ? "glb2" : "fbxa";
    Assimp::Exporter exporter;
    return exporter.Export(scene, format, to.string()) == AI_SUCCESS;
}

// Eight corners from 0 to 1 and six four-sided faces with 1-based indices. Cut into triangles that
// makes 6 x 2 = 12, the count the loader test expects. The text has no normals and no mtllib line,
// and both matter to tests below.
const char* kCubeObj = "o cube\n"
                       "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                       "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// Media files made once per process.
struct Fixtures {
    // Declared first because the constructor builds the other paths from it. The loader test also
    // writes its converted and broken models here.
    TempDir dir;
    fs::path video, image, audio, model;
    bool ok = false;
    Fixtures() {
        video = dir.Path() / "clip.mp4";
        image = dir.Path() / "still.png";
        audio = dir.Path() / "tone.wav";
        model = dir.Path() / "cube.obj";
        std::ofstream(model) << kCubeObj;
        // The chain stops at the first command that fails, so when ok is false the later files may
        // not exist. The video has even sides because yuv420p halves the colour planes in both
        // directions; 0.5 s at 10 frames a second gives 5 frames.
        ok = Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10 -t 0.5 -pix_fmt yuv420p", video) &&
             Ffmpeg("-f lavfi -i testsrc=size=32x32 -frames:v 1", image) &&
             Ffmpeg("-f lavfi -i sine=frequency=440:duration=0.3", audio);
    }
};
// Built at the first call and kept until the process ends. A failed ffmpeg run is not tried again:
// every later caller sees the same ok value.
const Fixtures& Media() {
    static Fixtures f;
    return f;
}

} // namespace

class MediaLoadTest : public ProjectTest {};

TEST_F(MediaLoadTest, ProjectWithVideoImageAudioAndModelOpensWithinBoundedFrames) {
    ASSERT_TRUE(Media().ok) << "ffmpeg could not make the fixtures";
    // The files sit in the project's own folders, but the project file names them under the
    // folder it was saved from (a project that was moved): they are re-based on open.
    const std::string formerGuid = Quorvel::Logic::NewGuid();
    // Nothing creates this folder here; it is only a prefix in the saved paths. A layer saved as
    // former/sub/clip.mp4 can open only once its path has become Folder()/sub/clip.mp4.
    const fs::path former = fs::path(Env::ProjectBaseDir()) / formerGuid;
    struct File {
        MediaRef::Kind kind;
        fs::path source;
        const char* sub;
    } list[] = {{MediaRef::Kind::Video, Media().video, Env::LocalMediaFolderName},
                {MediaRef::Kind::Image, Media().image, Env::LocalMediaFolderName},
                {MediaRef::Kind::Audio, Media().audio, Env::LocalMediaFolderName},
                {MediaRef::Kind::Model, Media().model, Env::LocalModelFolderName}};
    auto group = Group(Quorvel::OpenProject::Current().Root);
    for (const auto& f : list) {
        const fs::path inProject = Folder() / f.sub / f.source.filename();
        fs::create_directories(inProject.parent_path());
        fs::copy_file(f.source, inProject, fs::copy_options::overwrite_existing);
        // The model goes into the group while the others get a null parent, which AddFile turns
        // into the root, so the load has to find nested layers as well.
        AddFile(K(f.kind), (former / f.sub / f.source.filename()).string(),
                f.kind == MediaRef::Kind::Model ? group : nullptr);
    }
    // A path that tries to climb out of the project is left as it is (and fails to open).
    AddFile(K(MediaRef::Kind::Image), (former / Env::LocalMediaFolderName / ".." / ".." / "x.png").string());
    ASSERT_TRUE(files.SaveProject(false, false));
    // Read before the project closes, because the load below finds the project by this id.
    const std::string guid = Setting().ProjectGUID;
    ASSERT_TRUE(files.CloseProject(false));

    std::vector<float> progress;
    std::string missing;
    // The hooks are set after the save and the close, so the two locals record only what the load
    // reports.
    auto& hooks = Quorvel::Project::ProjectHooks::Get();
    hooks.LoadingProgress = [&](float p, const std::string&) { progress.push_back(p); };
    hooks.ShowInfo = [&](const std::string&, const std::string& text) { missing = text; };
    ASSERT_TRUE(files.LoadProjectByDir(guid, ELoadMode::LoadProject));
    // The call returns with the load still under way; the files are opened by the Update calls
    // that LoadFrames makes.
    EXPECT_TRUE(files.IsLoading());
    const int frames = LoadFrames();
    ASSERT_GE(frames, 0) << "loading never ended";
    EXPECT_LE(frames, 5 + 3); // one file per frame, then the end steps
    // The path that fails to open counts as a step too: four media files and the climbing path
    // give five reports, the last of them 1.
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);

    std::vector<std::shared_ptr<Node>> all;
    Quorvel::OpenProject::Current().Root->GetAllChildren(all);
    int opened = 0;
    for (const auto& n : all) {
        auto layer = std::dynamic_pointer_cast<FileLayer>(n);
        // The list also holds the group, which is not a FileLayer and gives a null cast.
        if (!layer) continue;
        // Holds for the failing layer too: a file that does not open is tried once and not again.
        EXPECT_EQ(layer->Opens, 1);
        if (layer->Opened) {
            ++opened;
            EXPECT_TRUE(Quorvel::Project::ProjectFiles::IsInside(Folder(), layer->FilePath)) << layer->FilePath;
        } else {
            // The one layer that may stay closed is the climbing path, and its \"..\" must still
            // be there, neither resolved nor re-based.
            EXPECT_NE(layer->FilePath.find(".."), std::string::npos);
        }
    }
    EXPECT_EQ(opened, 4);
    ASSERT_EQ(files.FailedFiles().size(), 1u);
    EXPECT_NE(missing.find("x.png"), std::string::npos);
}

TEST_F(MediaLoadTest, ModelLoaderReadsTheFourFormats) {
    ASSERT_TRUE(Media().ok);
    Quorvel::Project::ModelData obj;
    std::string error;
    ASSERT_TRUE(Quorvel::Project::ModelLoader::Load(Media().model.string(), obj, &error)) << error;
    EXPECT_EQ(obj.TriangleCount(), 12u);
    EXPECT_FLOAT_EQ(obj.boundsMax.x, 1.0f);
    // The cube file lists no normals, so these have to be made while loading.
    EXPECT_FALSE(obj.meshes.front().normals.empty());

    // glTF, GLB and FBX written from the same cube through the exporter of the same library.
    for (const char* ext : {"gltf", "glb", "fbx"}) {
        const fs::path out = Media().dir.Path() / (std::string("cube.") + ext);
        ASSERT_TRUE(Convert(Media().model.string(), out)) << ext;
        Quorvel::Project::ModelData m;
        EXPECT_TRUE(Quorvel::Project::ModelLoader::Load(out.string(), m, &error)) << ext << ": " << error;
        EXPECT_EQ(m.TriangleCount(), 12u) << ext;
    }
    // Garbage under a model extension, a file with no bytes, and an OBJ vertex line under a .txt
    // extension: Load must return false for each.
    struct Bad {
        std::string name, content;
    } bad[] = {{"broken.obj", "this is not a model"}, {"empty.glb", ""}, {"notes.txt", "v 0 0 0"}};
    for (const auto& b : bad) {
        const fs::path p = Media().dir.Path() / b.name;
        std::ofstream(p) << b.content;
        Quorvel::Project::ModelData m;
        EXPECT_FALSE(Quorvel::Project::ModelLoader::Load(p.string(), m, &error)) << b.name;
    }
}

TEST_F(MediaLoadTest, PickedMediaAndModelsBecomeLayersThatLoad) {
    ASSERT_TRUE(Media().ok);
    auto& ops = Quorvel::Ops::OPManager::Main();
    // Stands in for the file dialog and answers at once, choosing by the extensions asked for. A
    // request with no extensions, with fbx first or with obj among them gets the cube; any other
    // gets the video and the image together, so one operation has to make two layers.
    Quorvel::Native::QVUI::SetPicker(
        [](const Quorvel::Native::QVUI::PickRequest& r, Quorvel::Native::QVUI::Picked done) {
            if (r.extensions.empty() || r.extensions.front() == "fbx" ||
                std::find(r.extensions.begin(), r.extensions.end(), "obj") != r.extensions.end())
                done({Media().model.string()});
            else done({Media().video.string(), Media().image.string()});
        });
    Quorvel::OpenProject::Current().Context->AddForGroup = Quorvel::OpenProject::Current().Root;
    auto media = std::make_shared<Quorvel::Ops::OPNewMedia>(Quorvel::Logic::EMedia::Video);
    // Set before the operation is queued; both layers it creates must start at this position.
    media->SetTimePos = 2.0f;
    ops.Enqueue(media);
    // The picked files are copied into the project on a worker first.
    for (int i = 0; i < 2000 && !ops.Idle(); ++i) {
        ops.Update();
        files.Update();
        // Gives the copying worker time to run. Without the pause the 2000 rounds could be used up
        // before the files are copied; with it the loop allows at least two seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(media->Created().size(), 2u);
    for (const auto& n : media->Created()) {
        // The cast holds because the factories registered by the fixture make a FileLayer for
        // every kind picked here.
        EXPECT_TRUE(Quorvel::Project::ProjectFiles::IsInside(Folder() / Env::LocalMediaFolderName,
                                                             std::static_pointer_cast<FileLayer>(n)->FilePath));
        EXPECT_TRUE(std::static_pointer_cast<FileLayer>(n)->Opened);
        EXPECT_FLOAT_EQ(n->TimeLine->Pos, 2.0f);
    }

    auto model = std::make_shared<Quorvel::Ops::OPNewModel>();
    ops.Enqueue(model);
    // There is no pause here: the model has to be in place within 50 plain updates.
    for (int i = 0; i < 50 && !ops.Idle(); ++i) {
        ops.Update();
        files.Update();
    }
    ASSERT_EQ(model->Created().size(), 1u);
    auto layer = std::static_pointer_cast<FileLayer>(model->Created()[0]);
    EXPECT_TRUE(layer->Opened);
    EXPECT_TRUE(Quorvel::Project::ProjectFiles::IsInside(Folder() / Env::LocalModelFolderName, layer->FilePath));
    // Two layers from the media operation and one from the model operation.
    EXPECT_EQ(Quorvel::OpenProject::Current().Root->Children().size(), 3u);
    // One undo for each operation, so undoing the first one has to remove both of its layers.
    // RunAll comes before the check so that nothing queued is still waiting.
    ops.Undo();
    ops.Undo();
    ops.RunAll();
    EXPECT_TRUE(Quorvel::OpenProject::Current().Root->Children().empty());
    // The picker is static and outlives this test, so it is cleared for the tests that follow.
    Quorvel::Native::QVUI::SetPicker(nullptr);
}

TEST_F(MediaLoadTest, ModelArchivesAreUnpackedIntoTheProjectSafely) {
    ASSERT_TRUE(Media().ok);
    TempDir src;
    src.Write("pack/cube.obj", kCubeObj);
    src.Write("pack/readme.txt", "x");
    const fs::path zip = src.Path() / "cube.zip";
    ASSERT_TRUE(Quorvel::Project::ProjectArchive::Pack((src.Path() / "pack").string(), zip.string()));
    const fs::path models = Folder() / Env::LocalModelFolderName;
    const std::string model = Quorvel::Ops::OPNewModel::ImportModelFile(zip.string(), models.string());
    // The model lands directly in the Models folder, neither under the packed folder's name nor
    // under \"cube\", the archive's name without its extension.
    EXPECT_EQ(fs::path(model), models / "cube.obj");
    EXPECT_TRUE(fs::exists(models / "readme.txt")) << "the files beside the model stay beside it";
    EXPECT_FALSE(fs::exists(models / "cube")) << "no unpacking folder is left";
    Quorvel::Project::ModelData m;
    EXPECT_TRUE(Quorvel::Project::ModelLoader::Load(model, m));
    // The layer made of it finds the file where it was put.
    EXPECT_EQ(Quorvel::Logic::NodeViewModelCustom(model).ModelPath(), model);

    // An archive without a model, or with an entry leaving the folder, gives nothing.
    const fs::path none = src.Path() / "none.zip";
    // Packing a folder that does not exist has to report false. The archive used next is made by
    // the second Pack call, from a folder holding only a text file.
    ASSERT_TRUE(Quorvel::Project::ProjectArchive::Pack(Media().dir.Path().string() + "/nothing-here", none.string()) ==
                false);
    src.Write("text/readme.txt", "x");
    ASSERT_TRUE(Quorvel::Project::ProjectArchive::Pack((src.Path() / "text").string(), none.string()));
    EXPECT_EQ(Quorvel::Ops::OPNewModel::ImportModelFile(none.string(), models.string()), "");
    // An empty result means nothing was imported; a file that is neither an archive nor a model
    // gives the same.
    EXPECT_EQ(Quorvel::Ops::OPNewModel::ImportModelFile(Media().video.string(), models.string()), "");

    // A plain model file is copied with its material library, not with other files of its name.
    src.Write("loose/ship.obj", kCubeObj);
    // The OBJ text does not name a library, so this file can be found only by sharing the model's
    // name. The .mp4 shares it too and shows that the extension also counts.
    src.Write("loose/ship.mtl", "newmtl a\n");
    src.Write("loose/ship.mp4", "not copied");
    const std::string ship = Quorvel::Ops::OPNewModel::ImportModelFile((src.Path() / "loose" / "ship.obj").string(),
                                                                       models.string());
    EXPECT_EQ(fs::path(ship), models / "ship.obj");
    EXPECT_TRUE(fs::exists(models / "ship.mtl"));
    EXPECT_FALSE(fs::exists(models / "ship.mp4"));
    EXPECT_EQ(Quorvel::Logic::NodeViewModelCustom(ship).ModelPath(), ship);
}
