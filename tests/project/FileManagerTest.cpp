/*
 * Runs the file manager through the life of a project on a real temporary folder: save, close,
 * open, duplicate, import, export and clean up. Opening takes two steps, since LoadProjectByDir
 * starts it and LoadFrames carries it to the end. Most tests damage, block or delete files between
 * those calls and then compare the project file, its backup and the folder with copies read
 * earlier. The open project, the hooks and the frame cache are shared state, so tests that change
 * them depend on the fixture or on their own cleanup.
 */
#include "ProjectFixture.h"

#include "core/Extension.h"
#include "media/QVUI.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Guid.h"
#include "model/params/ConstParams.h"
#include "project/MediaRegistry.h"
#include "project/ProjectFiles.h"
#include "model/playback/TexProxy.h"
#include "support/Text.h"
#include "support/ScopedValue.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <fstream>

using namespace QvTest;
namespace fs = std::filesystem;
using Quorvel::Env;
using Quorvel::Project::ELoadMode;
using Quorvel::Project::MediaRef;

namespace {
using QvTest::Normalised;

// Layers store the media kind as a plain int, and a scoped enum does not convert by itself.
int K(MediaRef::Kind k) { return static_cast<int>(k); }
} // namespace

class FileManagerTest : public ProjectTest {};

TEST_F(FileManagerTest, SavedClosedAndOpenedAgainGivesTheSameFile) {
    AddFile(K(MediaRef::Kind::Image), "/elsewhere/photo.png");
    ASSERT_TRUE(files.SaveProject(false, false));
    EXPECT_TRUE(log.Contains("start saving project:Holiday"));
    EXPECT_TRUE(log.Contains("finished saving project, time cost:"));
    // Closing the project takes its settings away, so the id needed for opening it again is copied
    // first.
    const std::string guid = Setting().ProjectGUID;
    const std::string first = ReadFile(ProjectFile());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.find('\n'), std::string::npos);
    EXPECT_FALSE(fs::exists(Folder() / Env::BackupFileName)); // no copy asked

    // Holds the text each save is about to replace. In round 0 the backup must equal the first
    // file, in round 1 the file written in round 0.
    std::string previous = first;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(files.CloseProject(false));
        EXPECT_FALSE(Quorvel::OpenProject::Current().Root);
        ASSERT_TRUE(files.LoadProjectByDir(guid, ELoadMode::LoadProject));
        // The marker stays until the frames of loading have run. If the program ended in between,
        // the next open would find it.
        EXPECT_TRUE(fs::exists(Folder() / Env::CrashCheckFileName)); // present while opening
        EXPECT_GE(LoadFrames(), 0);
        EXPECT_FALSE(fs::exists(Folder() / Env::CrashCheckFileName));
        // An edit, so the save writes: the file read gives back the same project, and the
        // file it replaces becomes the backup.
        Quorvel::OpenProject::Current().Root->Name = "round " + std::to_string(round);
        ASSERT_TRUE(files.SaveProject(true, false));
        const std::string again = ReadFile(ProjectFile());
        EXPECT_NE(again.find("round " + std::to_string(round)), std::string::npos);
        EXPECT_TRUE(SameText(ReadFile(Folder() / Env::BackupFileName), previous));
        previous = again;
    }
}

TEST_F(FileManagerTest, ASaveWithNothingEditedWritesNothing) {
    ASSERT_TRUE(files.SaveProject(false, false));
    const std::string guid = Setting().ProjectGUID;
    ASSERT_TRUE(files.SaveProject(true, false)); // a backup to watch
    const fs::path file = ProjectFile(), backupFile = Folder() / Env::BackupFileName;
    const std::string saved = ReadFile(file), backup = ReadFile(backupFile);
    // The text alone cannot show a rewrite with the same bytes; the write time can.
    const auto stamp = fs::last_write_time(file);

    // Opened, played and closed twice without an edit (quit and pause save): neither the
    // project file nor its backup changes, so an older project is not re-stamped either.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(files.CloseProject(false));
        ASSERT_TRUE(files.LoadProjectByDir(guid, ELoadMode::LoadProject));
        EXPECT_GE(LoadFrames(), 0);
        // The property panel shows the opened root with its rows open, then closed again: the
        // rows it shows open are stored, but are no edit.
        for (const auto& prop : Quorvel::OpenProject::Current().Root->GetPropList()) prop->Expanded = round == 0;
        // The first argument asks for a backup, the second marks the save made when the app
        // pauses. Neither may cause a write when nothing was edited.
        ASSERT_TRUE(files.SaveProject(true, true));
        ASSERT_TRUE(files.CloseProject(true));
        EXPECT_TRUE(log.Contains("not saved again:Holiday"));
        EXPECT_EQ(fs::last_write_time(file), stamp);
        EXPECT_TRUE(SameText(ReadFile(file), saved));
        EXPECT_TRUE(SameText(ReadFile(backupFile), backup));
    }

    // An edit is saved; a deleted or damaged project file is written again even without one.
    ASSERT_TRUE(files.LoadProjectByDir(guid, ELoadMode::LoadProject));
    EXPECT_GE(LoadFrames(), 0);
    Quorvel::OpenProject::Current().Root->Name = "edited";
    ASSERT_TRUE(files.SaveProject(true, false));
    EXPECT_NE(ReadFile(ProjectFile()).find("edited"), std::string::npos);
    // The backup now holds the file as it stood just before the edit.
    EXPECT_TRUE(SameText(ReadFile(Folder() / Env::BackupFileName), saved));
    const std::string edited = ReadFile(ProjectFile());
    fs::remove(ProjectFile());
    // Whether a save can be skipped depends on the file on disk too, not only on the edits: here
    // the file is gone, and below it is cut in half.
    ASSERT_TRUE(files.SaveProject(false, false));
    EXPECT_TRUE(SameText(ReadFile(ProjectFile()), edited));
    std::ofstream(ProjectFile(), std::ios::trunc) << edited.substr(0, edited.size() / 2);
    ASSERT_TRUE(files.SaveProject(false, false));
    EXPECT_TRUE(SameText(ReadFile(ProjectFile()), edited));
}

// The library's picture follows what the project shows even when the file itself needs no new
// save: a template saved before its media had loaded gets its real picture on the way home.
TEST_F(FileManagerTest, ASaveWithNothingEditedStillRenewsTheLibraryPicture) {
    auto& hook = Quorvel::Project::ProjectHooks::Get().ThumbnailPNG;
    // The hooks are shared by the whole process, so the earlier one has to come back when the test
    // ends.
    QvTest::ScopedValue restore(hook);
    // The hook shares ownership of the string. The test can change the picture later without
    // setting a new hook, and the string lives as long as the hook does.
    auto shown = std::make_shared<std::string>("PNG old");
    hook = [shown](const Node&) { return *shown; };
    std::string& picture = *shown;
    ASSERT_TRUE(files.SaveProject(false, false));
    const fs::path thumb = Folder() / Env::ThumbFileName;
    EXPECT_EQ(ReadFile(thumb), "PNG old");
    const std::string saved = ReadFile(ProjectFile());
    const auto stamp = fs::last_write_time(ProjectFile());

    picture = "PNG new";
    // With the pause flag set the hook's new picture must not reach the disk; the ordinary save
    // after it picks the picture up.
    ASSERT_TRUE(files.SaveProject(false, true)); // the app pausing: no drawing, no picture
    EXPECT_EQ(ReadFile(thumb), "PNG old");
    ASSERT_TRUE(files.SaveProject(false, false));
    EXPECT_TRUE(log.Contains("not saved again"));
    EXPECT_EQ(ReadFile(thumb), "PNG new");
    EXPECT_EQ(fs::last_write_time(ProjectFile()), stamp) << "the project file is not written again";
    EXPECT_TRUE(SameText(ReadFile(ProjectFile()), saved));

    // No picture from the renderer keeps the one there.
    picture.clear();
    // An empty result from the hook means there is no picture, not that the file should become
    // empty.
    ASSERT_TRUE(files.SaveProject(false, false));
    EXPECT_EQ(ReadFile(thumb), "PNG new");
}

// A project file that cannot be read opens from its backup, and the person is told so: the
// edits made after the backup are not in what they see. A readable file says nothing.
TEST_F(FileManagerTest, OpeningFromTheBackupSaysSo) {
    auto& hook = Quorvel::Project::ProjectHooks::Get().ShowInfo;
    QvTest::ScopedValue restore(hook);
    auto told = std::make_shared<std::vector<std::string>>();
    // Each message becomes one entry, title and text joined by a bar, so the number of entries is
    // the number of messages.
    hook = [told](const std::string& title, const std::string& text) { told->push_back(title + "|" + text); };
    ASSERT_TRUE(files.SaveProject(false, false));
    const std::string guid = Setting().ProjectGUID;
    Quorvel::OpenProject::Current().Root->Name = "later";
    ASSERT_TRUE(files.SaveProject(true, false)); // the first save becomes the backup

    const fs::path file = ProjectFile();
    ASSERT_TRUE(files.CloseProject(false));
    ASSERT_TRUE(files.LoadProjectByDir(guid, ELoadMode::LoadProject));
    EXPECT_GE(LoadFrames(), 0);
    // This open is the counter-check: the project file is whole, so no message may appear.
    EXPECT_TRUE(told->empty());

    ASSERT_TRUE(files.CloseProject(false));
    const std::string whole = ReadFile(file);
    // A third of the text is no complete JSON, which forces the load to turn to the backup.
    std::ofstream(file, std::ios::trunc) << whole.substr(0, whole.size() / 3);
    ASSERT_TRUE(files.LoadProjectByDir(guid, ELoadMode::LoadProject));
    EXPECT_GE(LoadFrames(), 0);
    EXPECT_NE(Quorvel::OpenProject::Current().Root->Name, "later") << "the backup's project";
    ASSERT_EQ(told->size(), 1u);
    // The hook receives text keys. The loop after it checks that each key has words of its own,
    // since a person would otherwise read the key.
    EXPECT_EQ(told->front(), "_info_backup_opened_title|_info_backup_opened");
    for (const char* key : {"_info_backup_opened_title", "_info_backup_opened"})
        EXPECT_NE(Quorvel::Extension::LocString(key), key) << "in words";
}

TEST_F(FileManagerTest, ALayerOfAnUnknownKindIsOpenedEditedAndSavedUnchanged) {
    // The known layer also keeps the text valid: the unknown one is inserted in front of it with a
    // comma, which an empty list would not allow.
    AddFile(K(MediaRef::Kind::Image), "/elsewhere/photo.png");
    ASSERT_TRUE(files.SaveProject(false, false));
    const std::string guid = Setting().ProjectGUID;
    // A layer of a kind a newer version added, first in the root's child list.
    const std::string unknown =
        R"({"$id":"9001","$type":"Quorvel.Logic.NodeHologram, Assembly-CSharp","Name":"Hologram",)"
        R"("Glow":[1,2,{"Deep":"x"}]})";
    std::string text = ReadFile(ProjectFile());
    const size_t list = text.find("\"ChildList\":[");
    ASSERT_NE(list, std::string::npos);
    // The first child list in the text is the root's, so the new layer becomes the root's first
    // child.
    text.insert(list + std::string("\"ChildList\":[").size(), unknown + ",");
    std::ofstream(ProjectFile(), std::ios::trunc) << text;
    ASSERT_TRUE(files.CloseProject(false));

    ASSERT_TRUE(files.LoadProjectByDir(guid, ELoadMode::LoadProject));
    EXPECT_GE(LoadFrames(), 0);
    // The unknown layer is not among the children, so code that walks the tree does not meet it.
    // It is kept apart until the next save.
    ASSERT_EQ(Quorvel::OpenProject::Current().Root->Children().size(), 1u) << "the known layer is there";
    Quorvel::OpenProject::Current().Root->Name = "edited";
    ASSERT_TRUE(files.SaveProject(true, false));
    const std::string saved = ReadFile(ProjectFile());
    EXPECT_NE(saved.find("edited"), std::string::npos);
    // The comparison is on the raw text, so the id, the member order and the nested values must
    // all come back as they were read.
    EXPECT_NE(saved.find("\"ChildList\":[" + unknown + ","), std::string::npos) << "written back where it stood";
}

TEST_F(FileManagerTest, CorruptProjectFileOpensTheBackup) {
    AddFile(K(MediaRef::Kind::Audio), "/music/song.wav");
    ASSERT_TRUE(files.SaveProject(false, false));
    Quorvel::OpenProject::Current().Root->Name = "second";
    ASSERT_TRUE(files.SaveProject(true, false)); // the previous file becomes the backup
    const std::string guid = Setting().ProjectGUID;
    const std::string saved = ReadFile(ProjectFile());
    std::ofstream(ProjectFile(), std::ios::trunc) << saved.substr(0, saved.size() / 2);
    // A damaged project file never replaces a good backup.
    ASSERT_TRUE(files.SaveProject(false, false));
    std::ofstream(ProjectFile(), std::ios::trunc) << "{\"$id\":\"1\",\"Name\":";
    // This edit is dropped by closing without a save, so the damaged file stays on disk for the
    // next open.
    Quorvel::OpenProject::Current().Root->Name = "changed";
    ASSERT_TRUE(files.CloseProject(false));

    ASSERT_TRUE(files.LoadProjectByDir(guid));
    EXPECT_TRUE(log.Contains("deserialize project error:" +
                             (Quorvel::Project::FileManager::ResolveProjectDir(guid) / "Holiday.qv").string()));
    ASSERT_TRUE(Quorvel::OpenProject::Current().Root);
    // The audio layer was there before the first save, so it is in the backup as well.
    ASSERT_EQ(Quorvel::OpenProject::Current().Root->Children().size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<FileLayer>(Quorvel::OpenProject::Current().Root->Children()[0])->FilePath,
              "/music/song.wav");

    // Neither file readable: nothing opens and the open project stays.
    auto open = Quorvel::OpenProject::Current().Root;
    std::ofstream(Folder() / Env::BackupFileName, std::ios::trunc) << "not json";
    std::ofstream(ProjectFile(), std::ios::trunc) << "[";
    EXPECT_FALSE(files.LoadProjectByDir(guid));
    // The same root object must still be open: a load has to read its files successfully before it
    // replaces the current project.
    EXPECT_EQ(Quorvel::OpenProject::Current().Root, open);
    EXPECT_FALSE(files.LoadRootByDir(guid));
    EXPECT_FALSE(files.LoadRootByDir("no-such-project"));
    EXPECT_TRUE(log.Contains("can't found proj file in dir"));
}

TEST_F(FileManagerTest, FailedSaveLosesNothingAndTheCleanerWaits) {
    fs::create_directories(Folder() / Env::LocalMediaFolderName);
    const fs::path used = Folder() / Env::LocalMediaFolderName / "used.png";
    const fs::path orphan = Folder() / Env::LocalMediaFolderName / "orphan.png";
    const fs::path orphanModel = Folder() / Env::LocalModelFolderName / "old" / "old.obj";
    const fs::path orphanTexture = Folder() / Env::LocalModelFolderName / "old" / "old.png";
    const fs::path usedModel = Folder() / Env::LocalModelFolderName / "cube" / "cube.obj";
    const fs::path usedTexture = Folder() / Env::LocalModelFolderName / "cube" / "cube.png";
    TempDir outside;
    outside.Write("keep.png", "x");
    // The used files, the unused ones and a texture that no layer names are all created, so that
    // the cleaner has something to decide about.
    for (const auto& p : {used, orphan, orphanModel, orphanTexture, usedModel, usedTexture}) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    AddFile(K(MediaRef::Kind::Image), used.string());
    AddFile(K(MediaRef::Kind::Model), usedModel.string());
    // This file is used but lies outside the project folder, where the cleaner has no business.
    AddFile(K(MediaRef::Kind::Image), (outside.Path() / "keep.png").string());
    ASSERT_TRUE(files.SaveProject(false, false));
    const std::string good = ReadFile(ProjectFile());

    // The project is renamed onto a name whose file cannot be written.
    Setting().ProjectName = "Blocked";
    // A folder with content cannot be replaced by a file of that name, so the final rename of the
    // save fails.
    fs::create_directories(Folder() / "Blocked.qv" / "inside");
    EXPECT_FALSE(files.SaveProject(true, false));
    // Closing with true saves first. When that save fails the project stays open, because closing
    // would lose the edits.
    EXPECT_FALSE(files.CloseProject(true));
    EXPECT_TRUE(Quorvel::OpenProject::Current().Root); // still open
    EXPECT_EQ(ReadFile(Folder() / "Holiday.qv"), good);
    // Unused files are still there: cleaning before a successful save could delete media that the
    // last good file refers to.
    EXPECT_TRUE(fs::exists(orphan));
    EXPECT_TRUE(fs::exists(orphanModel));

    Setting().ProjectName = "Holiday";
    Quorvel::OpenProject::Current().Root->Name = "edited after the failure";
    ASSERT_TRUE(files.SaveProject(true, false)); // the backup already is the good file
    EXPECT_EQ(ReadFile(Folder() / Env::BackupFileName), good);
    // The failed saves must not have left temporary files behind.
    for (const auto& e : fs::directory_iterator(Folder()))
        EXPECT_FALSE(Quorvel::Project::ProjectFiles::IsTempName(e.path().filename().string())) << e.path();
    ASSERT_TRUE(files.CloseProject(true));
    EXPECT_FALSE(Quorvel::OpenProject::Current().Root);
    EXPECT_FALSE(fs::exists(orphan));
    EXPECT_FALSE(fs::exists(orphanModel));
    EXPECT_FALSE(fs::exists(orphanTexture)); // an unused model's folder goes whole
    // No layer names cube.png, but it lies in the folder of a model in use and so stays.
    for (const auto& p : {used, usedModel, usedTexture, outside.Path() / "keep.png"}) EXPECT_TRUE(fs::exists(p)) << p;
}

// The preview's frame cache may have filled the disk: a save that cannot write gives the cache's
// room back and tries again; a save that still cannot write says so as before.
TEST_F(FileManagerTest, ASaveThatCannotWriteEmptiesTheFrameCacheAndTriesAgain) {
    using Quorvel::Logic::TexProxy;
    // The frame cache is opened by hand and then filled with 4096 bytes, so that there is room to
    // give back.
    TexProxy::Init();
    ASSERT_TRUE(TexProxy::IsOpen());
    { std::ofstream(TexProxy::FilePath(), std::ios::binary | std::ios::app) << std::string(4096, 'x'); }
    ASSERT_EQ(fs::file_size(TexProxy::FilePath()), 4096u);
    ASSERT_TRUE(files.SaveProject(false, false));
    EXPECT_EQ(fs::file_size(TexProxy::FilePath()), 4096u) << "a save that writes leaves the cache alone";
    const std::string good = ReadFile(ProjectFile());

    Setting().ProjectName = "Blocked";
    // The blocked name fails for a reason that has nothing to do with room, so the second try
    // fails as well. One call thus shows both the emptied cache and the error report.
    fs::create_directories(Folder() / "Blocked.qv" / "inside");
    EXPECT_FALSE(files.SaveProject(true, false));
    EXPECT_TRUE(log.Contains("the frame cache was emptied to make room, saving again"));
    EXPECT_TRUE(TexProxy::IsOpen()) << "the preview goes on caching";
    EXPECT_EQ(fs::file_size(TexProxy::FilePath()), 0u);
    EXPECT_TRUE(log.Contains("save project error:"));
    // Neither try touched the file under the earlier name.
    EXPECT_EQ(ReadFile(Folder() / "Holiday.qv"), good);
    // An empty cache has no room to give: the save fails at once.
    EXPECT_FALSE(files.SaveProject(true, false));
    // The cache is shared by the process, so it is closed and deleted here and not left for later
    // tests.
    TexProxy::Destroy();
}

TEST_F(FileManagerTest, LoaderRefusesAFirstBrokenTreeThenOpensWithoutTheBrokenLayers) {
    // The group holds one layer and the root holds another beside it, so there is an intact layer
    // left once the group is dropped.
    auto g = Group(Quorvel::OpenProject::Current().Root);
    Layer(g);
    Layer(Quorvel::OpenProject::Current().Root);
    ASSERT_TRUE(files.SaveProject(false, false));
    const std::string guid = Setting().ProjectGUID;
    std::string text = ReadFile(ProjectFile());
    // The group's child list is missing in the file.
    const std::string gid = "\"DurationType\"";
    // The search takes the second non-empty child list. The first is the root's and the next is
    // the group's; the pattern ends in an opening brace, so empty lists are passed over.
    auto pos = text.find("\"ChildList\":[{", text.find("\"ChildList\":[{") + 1);
    ASSERT_NE(pos, std::string::npos);
    const size_t start = pos;
    int depth = 0;
    // Brackets are counted from the list's opening one until the depth is back at 0, because lists
    // inside it have closing brackets too.
    size_t i = text.find('[', start);
    for (; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        if (text[i] == ']' && --depth == 0) break;
    }
    // At this point i is at the closing bracket, so i + 2 - start also takes the comma after it
    // and leaves valid JSON. The list must not be the last member of its object.
    text.erase(start, i + 2 - start); // the member and its comma
    std::ofstream(ProjectFile(), std::ios::trunc) << text;
    (void)gid;

    // The first attempt reports the broken tree and opens nothing. Asking again for the same
    // project opens it without the broken part, so the order of these two calls matters.
    EXPECT_FALSE(files.LoadProjectByDir(guid));
    EXPECT_TRUE(log.Contains("project onfix error:"));
    ASSERT_TRUE(files.LoadProjectByDir(guid));
    LoadFrames();
    ASSERT_TRUE(Quorvel::OpenProject::Current().Root);
    EXPECT_EQ(Quorvel::OpenProject::Current().Root->Children().size(), 1u); // the group without a list is gone
}

TEST_F(FileManagerTest, CrashMarkerFromAnUnfinishedOpenLowersThePreviewResolution) {
    ASSERT_TRUE(files.SaveProject(false, false));
    const std::string guid = Setting().ProjectGUID;
    const float before = Setting().GetParam("_preview_resolution")->Value;
    // An empty marker file is enough: its presence counts, not its content.
    std::ofstream(Folder() / Env::CrashCheckFileName) << "";
    ASSERT_TRUE(files.LoadProjectByDir(guid));
    // The setting is a step number, and one step higher stands for a lower resolution.
    EXPECT_FLOAT_EQ(Setting().GetParam("_preview_resolution")->Value, before + 1.0f);
    LoadFrames();
    // An open that finishes removes the old marker too, so the resolution is not lowered again
    // next time.
    EXPECT_FALSE(fs::exists(Folder() / Env::CrashCheckFileName));
}

TEST_F(FileManagerTest, DuplicateProjectGetsANewFolderAndItsOwnMediaPaths) {
    fs::create_directories(Folder() / Env::LocalMediaFolderName);
    const fs::path media = Folder() / Env::LocalMediaFolderName / "clip.png";
    std::ofstream(media) << "x";
    std::ofstream(Folder() / Env::ProjQRFile) << "qr";
    AddFile(K(MediaRef::Kind::Image), media.string());
    ASSERT_TRUE(files.SaveProject(false, false));
    const std::string guid = Setting().ProjectGUID;
    // Kept to show that giving the copy a new id and new paths does not write to the source.
    const std::string original = ReadFile(ProjectFile());

    const std::string copy = files.DuplicateProject(guid);
    ASSERT_FALSE(copy.empty());
    const fs::path copyFolder(copy);
    EXPECT_NE(copyFolder.filename().string(), guid);
    EXPECT_FALSE(fs::exists(copyFolder / Env::ProjQRFile));
    EXPECT_TRUE(fs::exists(copyFolder / Env::LocalMediaFolderName / "clip.png"));
    EXPECT_EQ(ReadFile(ProjectFile()), original); // the source is untouched

    // The root is only read, not made the open project, so the test has to destroy it itself. The
    // folder can be given as a full path or as a project id.
    auto root = files.LoadRootByDir(copy);
    ASSERT_TRUE(root);
    root->OnFixRef();
    auto setting = root->GetProp<Quorvel::Data::DataProjectSetting>();
    EXPECT_EQ(setting->ProjectGUID, copyFolder.filename().string());
    auto layer = std::static_pointer_cast<FileLayer>(root->Children()[0]);
    // The stored path pointed into the source folder. It must lead to the copied file, or deleting
    // the source would break the copy.
    EXPECT_EQ(layer->FilePath, (copyFolder / Env::LocalMediaFolderName / "clip.png").string());
    root->Destroy();

    // Project file damaged: the backup is used; neither readable: the copy is removed.
    std::ofstream(ProjectFile(), std::ios::trunc) << "{";
    std::ofstream(Folder() / Env::BackupFileName) << original;
    EXPECT_FALSE(files.DuplicateProject(guid).empty());
    std::ofstream(Folder() / Env::BackupFileName, std::ios::trunc) << "{";
    // Counting the project folders shows whether a failed duplicate leaves a half-finished folder.
    const size_t before = std::distance(fs::directory_iterator(Env::ProjectBaseDir()), fs::directory_iterator());
    EXPECT_EQ(files.DuplicateProject(guid), "");
    EXPECT_TRUE(log.Contains("serialize project error:"));
    EXPECT_EQ(static_cast<size_t>(
                  std::distance(fs::directory_iterator(Env::ProjectBaseDir()), fs::directory_iterator())),
              before);
    EXPECT_EQ(files.DuplicateProject("no-such-folder"), "");
    EXPECT_TRUE(log.Contains("can't copy project:"));
}

TEST_F(FileManagerTest, ImportProjectAddsItsLayersUndoablyWithCopiedMedia) {
    // The other project, saved in its own folder.
    const std::string otherGuid = Quorvel::Logic::NewGuid();
    const fs::path other = fs::path(Env::ProjectBaseDir()) / otherGuid;
    fs::create_directories(other / Env::LocalMediaFolderName);
    std::ofstream(other / Env::LocalMediaFolderName / "pic.png") << "x";
    fs::create_directories(other / Env::LocalModelFolderName / "cube");
    std::ofstream(other / Env::LocalModelFolderName / "cube" / "cube.obj") << "v 0 0 0";
    {
        // The other project is built in memory and written straight through the serializer, so the
        // open project and its saved state are not involved.
        auto otherRoot = NodeGroup::CreateProjectRoot();
        auto s = otherRoot->GetProp<Quorvel::Data::DataProjectSetting>();
        s->ProjectGUID = otherGuid;
        s->ProjectName = "Other";
        auto l = Node::New<FileLayer>(K(MediaRef::Kind::Image));
        l->FilePath = (other / Env::LocalMediaFolderName / "pic.png").string();
        otherRoot->AddChild(l);
        otherRoot->AddChild(Node::New<Node>(ENode::Normal));
        std::ofstream(other / "Other.qv") << Engine::Serial::Serialize(*otherRoot);
        otherRoot->Destroy();
    }
    Layer(Quorvel::OpenProject::Current().Root);
    ASSERT_TRUE(files.SaveProject(false, false));
    // Taken after the save and before the import; undoing has to lead back to exactly this text.
    const std::string before = Text();

    ASSERT_TRUE(files.ImportProjectByDir(otherGuid));
    LoadFrames();
    auto& ops = Quorvel::Ops::OPManager::Main();
    // The import puts its changes in the operation queue, and the layers are there once the queue
    // has run.
    ASSERT_TRUE(ops.RunAll());
    ASSERT_EQ(Quorvel::OpenProject::Current().Root->Children().size(), 3u);
    // The layer that was there keeps index 0, and the imported ones follow in their own order: the
    // picture at 1, the plain layer at 2.
    auto imported = std::static_pointer_cast<FileLayer>(Quorvel::OpenProject::Current().Root->Children()[1]);
    EXPECT_EQ(imported->FilePath, (Folder() / Env::LocalMediaFolderName / "pic.png").string());
    EXPECT_TRUE(fs::exists(Folder() / Env::LocalMediaFolderName / "pic.png"));
    // The model folder is copied although no imported layer uses it.
    EXPECT_TRUE(fs::exists(Folder() / Env::LocalModelFolderName / "cube" / "cube.obj"));
    EXPECT_EQ(imported->Opens, 1); // opened by the import (the bytes are no real picture)
    // Two layers were added, so two undo steps are needed. They too take effect when the queue
    // runs.
    ops.Undo();
    ops.Undo();
    ops.RunAll();
    EXPECT_TRUE(SameText(Text(), before));

    EXPECT_FALSE(files.ImportProjectByDir("missing-project"));
}

TEST_F(FileManagerTest, TemporaryFilesAreDeletedOnlyWhereTheyAreCopies) {
    struct Case {
        Quorvel::EPlatform platform;
        bool deleted;
    } cases[] = {{Quorvel::EPlatform::Linux, false},
                 {Quorvel::EPlatform::Android, true},
                 {Quorvel::EPlatform::Iphone, true}};
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("picked.mp4", "x");
        const std::string f = (dir.Path() / "picked.mp4").string();
        Quorvel::Env::SetPlatform(c.platform);
        // Adding the same path twice and then an empty one must leave a single entry.
        files.AddTempFiles(f);
        files.AddTempFiles(f);
        files.AddTempFiles("");
        EXPECT_EQ(files.TempFiles().size(), 1u);
        files.CleanTempFiles();
        EXPECT_TRUE(files.TempFiles().empty());
        // The list is emptied on all three platforms, but on Linux the file stays, since there the
        // picked path is the person's own file.
        EXPECT_EQ(!fs::exists(f), c.deleted);
    }
}

TEST_F(FileManagerTest, ShippedSamplesAndFontsAreCopiedOncePerInstallation) {
    TempDir ro;
    ro.Write("MINIProj/sample1/Sample.qv", "{}");
    ro.Write("MINIProj/sample1/mini", "");
    ro.Write("MINIProj/sample1/official_mini", "");
    ro.Write("MINIProj/sample1/thumb.png", "png");
    ro.Write("Fonts/zh/Noto.ttf", "font");
    // The folder of shipped files is a static setting, so it is cleared again further down.
    Quorvel::Project::FileManager::SetReadOnlyDataDir(ro.Str());

    EXPECT_TRUE(files.CopyMINIFilesForAndroid("Sample.qv", "sample1"));
    const fs::path sample = fs::path(Env::ProjectBaseDir()) / "sample1";
    for (const char* f : {"Sample.qv", "mini", "official_mini", "thumb.png"}) EXPECT_TRUE(fs::exists(sample / f)) << f;
    // The edit tells a second copy apart from none: copying again would bring back "{}".
    std::ofstream(sample / "Sample.qv", std::ios::trunc) << "edited";
    EXPECT_FALSE(files.CopyMINIFilesForAndroid("Sample.qv", "sample1")); // marked: the user's copy stays
    EXPECT_EQ(ReadFile(sample / "Sample.qv"), "edited");
    // Names that climb out are refused in the file argument as well as in the folder argument.
    EXPECT_FALSE(files.CopyMINIFilesForAndroid("../escape", "sample1"));
    EXPECT_FALSE(files.CopyMINIFilesForAndroid("x", "../.."));

    EXPECT_TRUE(files.CopyFont("zh", "Noto.ttf"));
    EXPECT_EQ(ReadFile(fs::path(Env::FontDir()) / "zh" / "Noto.ttf"), "font");
    EXPECT_FALSE(files.CopyFont("zh", "Noto.ttf"));
    EXPECT_FALSE(files.CopyFont("..", "x"));

    TempDir src, dst;
    src.Write("Pack/a.txt", "1");
    src.Write("top.txt", "t");
    src.Write("top.txt.meta", "m");
    src.Write(".DS_Store", "d");
    files.CheckCopyFilesRecursively(src.Str(), dst.Str());
    EXPECT_TRUE(fs::exists(dst.Path() / "Pack" / "a.txt"));
    EXPECT_TRUE(fs::exists(dst.Path() / "top.txt"));
    EXPECT_FALSE(fs::exists(dst.Path() / "top.txt.meta"));
    EXPECT_FALSE(fs::exists(dst.Path() / ".DS_Store"));
    // With the copied folder gone, only the mark of the earlier copy can keep the second run from
    // bringing it back.
    fs::remove_all(dst.Path() / "Pack");
    fs::remove(dst.Path() / "top.txt");
    dst.Write("top.txt", "mine");
    // Loose files carry no such mark: the copy onto an existing top.txt throws, and the person's
    // file keeps its text.
    EXPECT_THROW(files.CheckCopyFilesRecursively(src.Str(), dst.Str()), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(dst.Path() / "Pack")); // the folder was marked: not copied again
    EXPECT_EQ(ReadFile(dst.Path() / "top.txt"), "mine");
    Quorvel::Project::FileManager::SetReadOnlyDataDir("");

    // The length is given because the first byte is zero and would otherwise end the string at
    // once. The missing folder "sub" is created on the way.
    EXPECT_TRUE(files.ByteArrayToFile((dst.Path() / "sub" / "bytes.bin").string(), std::string("\0\1\2", 3)));
    EXPECT_EQ(ReadFile(dst.Path() / "sub" / "bytes.bin"), std::string("\0\1\2", 3));
    // The parent here is a regular file, so no folder can be made. The result is false, not an
    // exception.
    EXPECT_FALSE(files.ByteArrayToFile((dst.Path() / "top.txt" / "x").string(), "x"));
}

TEST_F(FileManagerTest, SaveFillsIdentityAndSkipsMINI) {
    // Both fields are emptied to show that a save supplies an id and a translated default name by
    // itself.
    Setting().ProjectGUID.clear();
    Setting().ProjectName.clear();
    ASSERT_TRUE(files.SaveProject(false, true));
    EXPECT_FALSE(Setting().ProjectGUID.empty());
    EXPECT_EQ(Setting().ProjectName, Quorvel::Extension::LocString("_Untitled"));
    EXPECT_EQ(Setting().Platform, "Linux");
    EXPECT_FALSE(fs::exists(Folder() / Env::ThumbFileName)); // in-app pause: no thumbnail

    // A thumbnail when the renderer gives one; a name with separators stays one file.
    Quorvel::Project::ProjectHooks::Get().ThumbnailPNG = [](const Node&) { return std::string("PNG"); };
    Setting().ProjectName = "a/../b";
    ASSERT_TRUE(files.SaveProject(false, false));
    EXPECT_EQ(ReadFile(Folder() / Env::ThumbFileName), "PNG");
    // Each slash becomes an underscore and the dots stay, so "a/../b" gives "a_.._b.qv" and cannot
    // lead to another folder.
    EXPECT_TRUE(fs::exists(Folder() / "a_.._b.qv"));

    Quorvel::OpenProject::Current().Context->SetUIState(Quorvel::EUIState::MINI);
    Setting().ProjectName = "Mini";
    // In this state a save returns false and writes nothing, even with a new name set.
    EXPECT_FALSE(files.SaveProject(false, false));
    EXPECT_FALSE(fs::exists(Folder() / "Mini.qv"));
}

TEST_F(FileManagerTest, ArchivesCarryAProjectAndUnsafeOnesAreRefused) {
    fs::create_directories(Folder() / Env::LocalMediaFolderName);
    const fs::path media = Folder() / Env::LocalMediaFolderName / "clip.png";
    std::ofstream(media) << "x";
    AddFile(K(MediaRef::Kind::Mask), media.string());
    ASSERT_TRUE(files.SaveProject(false, false));
    const std::string guid = Setting().ProjectGUID;
    TempDir out;
    const std::string zip = (out.Path() / "share.zip").string();
    ASSERT_TRUE(files.ExportArchive(guid, zip));

    const std::string imported = files.ImportArchive(zip);
    ASSERT_FALSE(imported.empty());
    // An import gets a folder name of its own, so it cannot overwrite the project it was exported
    // from.
    EXPECT_NE(fs::path(imported).filename().string(), guid);
    ASSERT_TRUE(files.LoadProjectByDir(imported));
    ASSERT_GE(LoadFrames(), 0);
    auto layer = std::static_pointer_cast<FileLayer>(Quorvel::OpenProject::Current().Root->Children()[0]);
    // The media path is moved to the new folder, as it is for a duplicate.
    EXPECT_EQ(layer->FilePath, (fs::path(imported) / Env::LocalMediaFolderName / "clip.png").string());
    EXPECT_TRUE(layer->Opened);

    // A folder archived with its own name as the top level imports the same way.
    TempDir nested;
    fs::create_directories(nested.Path() / "MyProject");
    // The project is placed one folder deeper, so the archive's entries start with "MyProject/"
    // and the import has to find the project below the top level.
    Quorvel::Project::ProjectFiles::CopyFolder(imported, nested.Path() / "MyProject", nullptr);
    const std::string nestedZip = (out.Path() / "nested.zip").string();
    ASSERT_TRUE(files.ExportArchive(nested.Str(), nestedZip));
    EXPECT_FALSE(files.ImportArchive(nestedZip).empty());

    // An archive with an entry that climbs out is not unpacked at all.
    const size_t projects = std::distance(fs::directory_iterator(Env::ProjectBaseDir()), fs::directory_iterator());
    TempDir evil;
    evil.Write("x/Holiday.qv", ReadFile(ProjectFile()));
    const std::string evilZip = (out.Path() / "evil.zip").string();
    ASSERT_TRUE(files.ExportArchive(evil.Str(), evilZip));
    {
        int err = 0;
        zip_t* z = zip_open(evilZip.c_str(), 0, &err);
        ASSERT_TRUE(z);
        // The exporter takes names from real files and cannot give such an entry, so the only
        // entry is renamed in the finished archive.
        ASSERT_EQ(zip_file_rename(z, 0, "../../escape.qv", 0), 0);
        ASSERT_EQ(zip_close(z), 0);
    }
    EXPECT_EQ(files.ImportArchive(evilZip), "");
    EXPECT_TRUE(log.Contains("unsafe archive entry refused"));
    // The number of project folders is unchanged, so the refused import left no empty folder
    // behind.
    EXPECT_EQ(static_cast<size_t>(
                  std::distance(fs::directory_iterator(Env::ProjectBaseDir()), fs::directory_iterator())),
              projects);
}

// The new-project button saves at once, so that the project has its folder; going home from it
// with nothing done leaves no empty tile behind, and anything done keeps it.
TEST_F(FileManagerTest, ANewProjectLeftWithoutAnythingDoneLeavesNoFolder) {
    ASSERT_TRUE(files.SaveNewProject());
    const fs::path folder = Folder();
    ASSERT_TRUE(fs::exists(ProjectFile()));
    // The log file lies in the folder too, but it is not work by the person and must not keep the
    // project.
    std::ofstream(folder / Env::LogFileName) << "New Project"; // the project log writes beside it
    ASSERT_TRUE(files.CloseProject(true));
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(FileManagerTest, ANewProjectWithALayerOrASavedEditIsKept) {
    ASSERT_TRUE(files.SaveNewProject());
    const fs::path folder = Folder();
    Quorvel::OpenProject::Current().Root->Name = "edited";
    // There is still no layer; the saved edit alone has to be enough to keep the folder.
    ASSERT_TRUE(files.SaveProject(false, true)); // an autosave of the edit
    ASSERT_TRUE(files.CloseProject(true));
    EXPECT_TRUE(fs::exists(folder / "Holiday.qv"));

    // A project opened from its folder is never removed, whatever it holds.
    ASSERT_TRUE(files.LoadProjectByDir(folder.string()));
    // The project is fully opened first, so the close below acts on a loaded project and not on
    // one still opening.
    LoadFrames();
    ASSERT_TRUE(files.CloseProject(true));
    EXPECT_TRUE(fs::exists(folder / "Holiday.qv"));
}

TEST_F(FileManagerTest, AnEmptyProjectSavedOtherwiseThanByTheNewProjectButtonIsKept) {
    // The project is as empty as one from SaveNewProject. Only the way it was saved differs, and
    // that decides whether closing may remove the folder.
    ASSERT_TRUE(files.SaveProject(false, false)); // its settings are someone's choice
    const fs::path folder = Folder();
    ASSERT_TRUE(files.CloseProject(true));
    EXPECT_TRUE(fs::exists(folder / "Holiday.qv"));
}
