// Picked and dropped media are copied into the project's "Medias" folder before their layers are
// made: the layers then show the copies, whatever becomes of the originals; a copy that cannot be
// finished (a full disk) adds nothing and leaves nothing behind; old projects that show files
// from elsewhere still open, and their media can be gathered into the project.
#include "ProjectFixture.h"

#include "engine/ui/PngFile.h"
#include "media/QVUI.h"
#include "model/OpenProject.h"
#include "model/nodes/Guid.h"
#include "ops/OPNewMedia.h"
#include "project/MediaCopy.h"
#include "project/MediaGather.h"
#include "project/ProjectFiles.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchDataFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace QvTest;
namespace fs = std::filesystem;
using Quorvel::Env;
using Quorvel::Project::MediaCopy;
using Quorvel::Project::MediaGather;
using Quorvel::Project::MediaRef;

namespace {

int K(MediaRef::Kind k) { return static_cast<int>(k); }

std::string Bytes(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class MediaCopyTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        Quorvel::Project::ProjectHooks::Get().ShowInfo = [this](const std::string& title, const std::string& text) {
            said.push_back(title + "|" + text);
        };
        Quorvel::OpenProject::Current().Context->AddForGroup = Quorvel::OpenProject::Current().Root;
        outside = ScratchFile("user-" + Quorvel::Logic::NewGuid() + "/x").parent_path();
    }
    void TearDown() override {
        MediaCopy::SetSpaceProbe(nullptr);
        Quorvel::Native::QVUI::SetPicker(nullptr);
        std::error_code ec;
        fs::remove_all(outside, ec);
        ProjectTest::TearDown();
    }
    fs::path Medias() { return Folder() / Env::LocalMediaFolderName; }
    // A picture of the person's own, outside every project.
    fs::path Picture(const std::string& name, unsigned char red = 255) {
        const fs::path f = outside / name;
        fs::create_directories(f.parent_path());
        std::vector<unsigned char> rgba(32 * 32 * 4, 255);
        for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = red;
        EXPECT_TRUE(Engine::UI::WritePngFile(f.string(), 32, 32, rgba));
        return f;
    }
    // Runs the operation queue (and the copy on its worker) until it is idle.
    void Run() {
        auto& ops = Quorvel::Ops::OPManager::Main();
        for (int i = 0; i < 4000 && (!ops.Idle() || files.IsLoading()); ++i) {
            ops.Update();
            files.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(ops.Idle());
    }
    std::shared_ptr<Quorvel::Ops::OPNewMedia> Import(const std::vector<std::string>& picked, bool drop) {
        auto op = std::make_shared<Quorvel::Ops::OPNewMedia>(drop ? Quorvel::Logic::EMedia::File
                                                                  : Quorvel::Logic::EMedia::Image);
        if (drop) op->CapturedPath = picked.front();
        else
            Quorvel::Native::QVUI::SetPicker([picked](const Quorvel::Native::QVUI::PickRequest&,
                                                      Quorvel::Native::QVUI::Picked done) { done(picked); });
        Quorvel::Ops::OPManager::Main().Enqueue(op);
        Run();
        return op;
    }
    static std::string PathOf(const std::shared_ptr<Node>& n) {
        return std::static_pointer_cast<FileLayer>(n)->FilePath;
    }

    fs::path outside;
    std::vector<std::string> said;
};

} // namespace

TEST_F(MediaCopyTest, PickedAndDroppedMediaAreCopiedAndTheLayersKeepThemWhenTheOriginalsGo) {
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "picked");
        const fs::path picture = Picture(drop ? "dropped.png" : "picked.png");
        const std::string original = Bytes(picture);
        auto op = Import({picture.string()}, drop);
        ASSERT_EQ(op->Created().size(), 1u);
        const fs::path copy = PathOf(op->Created()[0]);
        EXPECT_EQ(copy.parent_path(), Medias()) << copy;
        EXPECT_EQ(copy.filename(), picture.filename()) << "the copy keeps the file's name";
        EXPECT_EQ(Bytes(copy), original);
        EXPECT_TRUE(std::static_pointer_cast<FileLayer>(op->Created()[0])->Opened);
        // The person's file goes; the saved project, opened again, still shows the picture.
        fs::remove(picture);
        ASSERT_TRUE(files.SaveProject(false, true));
        ASSERT_TRUE(files.LoadProjectByDir(Folder().string()));
        LoadFrames();
        EXPECT_TRUE(files.FailedFiles().empty());
    }
    EXPECT_EQ(FilesIn(Medias()), (std::vector<std::string>{"dropped.png", "picked.png"})) << "no temporary file left";
    EXPECT_TRUE(said.empty());
}

TEST_F(MediaCopyTest, ANameTakenInMediasIsNeverOverwrittenAndTheSameFileIsNotCopiedTwice) {
    fs::create_directories(Medias());
    std::ofstream(Medias() / "still.png") << "another picture of this project";
    const fs::path picked = Picture("still.png", 0);
    auto first = Import({picked.string()}, false);
    ASSERT_EQ(first->Created().size(), 1u);
    EXPECT_EQ(fs::path(PathOf(first->Created()[0])).filename(), "still (2).png");
    EXPECT_EQ(Bytes(Medias() / "still.png"), "another picture of this project");
    // The same file again (and twice in one pick): the copy already there serves every layer.
    auto again = Import({picked.string(), picked.string()}, false);
    ASSERT_EQ(again->Created().size(), 2u);
    for (const auto& n : again->Created()) EXPECT_EQ(PathOf(n), PathOf(first->Created()[0]));
    // A different file of the same name gets the next free number.
    const fs::path other = Picture("other/still.png", 90);
    auto third = Import({other.string()}, true);
    ASSERT_EQ(third->Created().size(), 1u);
    EXPECT_EQ(fs::path(PathOf(third->Created()[0])).filename(), "still (3).png");
    EXPECT_EQ(FilesIn(Medias()), (std::vector<std::string>{"still (2).png", "still (3).png", "still.png"}));
}

TEST_F(MediaCopyTest, ACopyThatCannotFinishAddsNothingLeavesNothingAndSaysWhy) {
    const fs::path small = Picture("small.png");
    const fs::path big = outside / "big.mov";
    std::ofstream(big, std::ios::binary) << std::string(3 << 20, 'v');
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* title;
    };
    std::unique_ptr<FileSizeLimit> limit;
    const Case cases[] = {
        // Too little room on the disk for the two files: said before a byte is written.
        {"a full disk", [] { MediaCopy::SetSpaceProbe([](const fs::path&) { return std::uintmax_t{1000}; }); },
         "_info_media_no_room_title"},
        // The disk refuses part way through the second file.
        {"a write refused part way",
         [&] {
             MediaCopy::SetSpaceProbe(nullptr);
             limit = std::make_unique<FileSizeLimit>(1 << 20);
         },
         "_info_media_copy_failed_title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        said.clear();
        c.arrange();
        auto import = Import({small.string(), big.string()}, false);
        limit.reset();
        EXPECT_TRUE(import->Created().empty());
        EXPECT_TRUE(import->Cancelled()) << "no history entry for nothing";
        EXPECT_FALSE(Quorvel::OpenProject::Current().Root->ChildList &&
                     !Quorvel::OpenProject::Current().Root->ChildList->empty());
        EXPECT_TRUE(FilesIn(Medias()).empty()) << "the first file's copy went too";
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].substr(0, said[0].find('|')), c.title);
        EXPECT_NE(said[0].find(c.name == cases[0].name ? small.string() : big.string()), std::string::npos) << said[0];
    }
}

TEST_F(MediaCopyTest, ACancelledCopyRemovesWhatItWrote) {
    const fs::path big = outside / "long.mp4";
    std::ofstream(big, std::ios::binary) << std::string(64 << 20, 'c');
    {
        MediaCopy copy({big.string()}, Medias());
        copy.Cancel();
        EXPECT_EQ(copy.Wait(), MediaCopy::EResult::Cancelled);
    }
    {
        // Ended by its owner half way (the operation was dropped, the program quits).
        MediaCopy copy({big.string()}, Medias());
        while (copy.Progress() == 0.0f && !copy.Finished()) std::this_thread::yield();
    }
    EXPECT_TRUE(FilesIn(Medias()).empty());
    MediaCopy whole({big.string()}, Medias());
    ASSERT_EQ(whole.Wait(), MediaCopy::EResult::Done);
    EXPECT_FLOAT_EQ(whole.Progress(), 1.0f);
    EXPECT_EQ(fs::file_size(whole.Copies()[0]), fs::file_size(big));
}

TEST_F(MediaCopyTest, AFileInsideMediasAlreadyIsNotCopiedAgain) {
    fs::create_directories(Medias());
    const fs::path captured = Medias() / "capture.png";
    fs::copy_file(Picture("c.png"), captured);
    auto op = Import({captured.string()}, true);
    ASSERT_EQ(op->Created().size(), 1u);
    EXPECT_EQ(PathOf(op->Created()[0]), captured.string());
    EXPECT_EQ(FilesIn(Medias()), std::vector<std::string>{"capture.png"});
}

TEST_F(MediaCopyTest, AnOldProjectShowingOutsideFilesOpensAndItsMediaCanBeGathered) {
    const fs::path picture = Picture("old.png");
    const fs::path other = Picture("old-too.png", 7);
    AddFile(K(MediaRef::Kind::Image), picture.string());
    AddFile(K(MediaRef::Kind::Image), picture.string()); // two layers, one file
    AddFile(K(MediaRef::Kind::Image), other.string());
    AddFile(K(MediaRef::Kind::Image), (outside / "gone.png").string()); // missing: nothing to bring
    fs::create_directories(Medias());
    fs::copy_file(picture, Medias() / "inside.png");
    AddFile(K(MediaRef::Kind::Image), (Medias() / "inside.png").string());
    AddFile(K(MediaRef::Kind::Model), picture.string()); // not a media layer
    ASSERT_TRUE(files.SaveProject(false, true));

    // It opens as it was, showing the files where they are.
    ASSERT_TRUE(files.LoadProjectByDir(Folder().string()));
    LoadFrames();
    const auto layers = Quorvel::OpenProject::Current().Root->Children();
    ASSERT_EQ(layers.size(), 6u);
    EXPECT_EQ(PathOf(layers[0]), picture.string());
    EXPECT_TRUE(std::static_pointer_cast<FileLayer>(layers[0])->Opened);

    const auto sources = MediaGather::Outside(*Quorvel::OpenProject::Current().Root, Folder());
    EXPECT_EQ(sources, (std::vector<std::string>{picture.string(), other.string()}));
    EXPECT_EQ(MediaGather::OutsideOfFolder(Folder()), sources) << "the same read from the closed folder";

    // Gathered in the folder: the file names the copies, and a project opened from it has them.
    MediaCopy copy(sources, Medias());
    ASSERT_EQ(copy.Wait(), MediaCopy::EResult::Done);
    std::string error;
    ASSERT_TRUE(MediaGather::RelinkFolder(Folder(), sources, copy.Copies(), &error)) << error;
    EXPECT_TRUE(MediaGather::OutsideOfFolder(Folder()).empty());
    fs::remove_all(outside);
    ASSERT_TRUE(files.LoadProjectByDir(Folder().string()));
    LoadFrames();
    const auto again = Quorvel::OpenProject::Current().Root->Children();
    ASSERT_EQ(again.size(), 6u);
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(fs::path(PathOf(again[i])).parent_path(), Medias()) << i;
        EXPECT_TRUE(std::static_pointer_cast<FileLayer>(again[i])->Opened) << i;
    }
    EXPECT_EQ(PathOf(again[0]), PathOf(again[1]));
    EXPECT_EQ(FilesIn(Medias()), (std::vector<std::string>{"inside.png", "old-too.png", "old.png"}));

    // In the open project the same gathering points the layers at the copies in memory.
    AddFile(K(MediaRef::Kind::Image), Picture("late.png").string());
    const auto late = MediaGather::Outside(*Quorvel::OpenProject::Current().Root, Folder());
    ASSERT_EQ(late.size(), 1u);
    MediaCopy lateCopy(late, Medias());
    ASSERT_EQ(lateCopy.Wait(), MediaCopy::EResult::Done);
    EXPECT_EQ(MediaGather::Relink(*Quorvel::OpenProject::Current().Root, late, lateCopy.Copies()), 1);
    EXPECT_TRUE(MediaGather::Outside(*Quorvel::OpenProject::Current().Root, Folder()).empty());
}

TEST_F(MediaCopyTest, EachFileOfADropOfSeveralIsCopiedAndAdded) {
    // The window hands a drop of several files on one at a time: the next operation is queued
    // while the first still copies, and must not cut that copy short.
    auto& ops = Quorvel::Ops::OPManager::Main();
    std::vector<std::shared_ptr<Quorvel::Ops::OPNewMedia>> drops;
    for (const char* name : {"one.png", "two.png", "three.png"}) {
        auto op = std::make_shared<Quorvel::Ops::OPNewMedia>(Quorvel::Logic::EMedia::File);
        op->CapturedPath = Picture(name).string();
        // Large enough to be copied by the worker over several frames.
        std::ofstream(op->CapturedPath, std::ios::binary | std::ios::app) << std::string(12 << 20, '\0');
        ops.Enqueue(op);
        ops.Update(); // the first one starts copying before the next arrives
        drops.push_back(op);
    }
    Run();
    for (const auto& op : drops)
        ASSERT_EQ(op->Created().size(), 1u) << op->CapturedPath << (said.empty() ? "" : "\n" + said.front());
    EXPECT_EQ(Quorvel::OpenProject::Current().Root->Children().size(), 3u);
    EXPECT_EQ(FilesIn(Medias()), (std::vector<std::string>{"one.png", "three.png", "two.png"}));
}
