// Picked files become media layers through the file manager's media registry.
#include "MediaLayerFixture.h"

#include "core/Extension.h"
#include "media/QVUI.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Guid.h"
#include "model/nodes/media/DataSpeedRamp.h"
#include "model/params/PFloat.h"
#include "model/params/GroupParam.h"
#include "ops/OPManager.h"
#include "ops/OPReplaceMedia.h"
#include "project/FileManager.h"
#include "project/ProjectHooks.h"

using namespace QvTest;

namespace {
// Takes files from being picked to being layers: import, failure notices, the mini project's pick
// and replacing a media. NewMedias returns its layers at once and in the order of the files, while
// loading goes on; the tests call Update until IsLoading is false before they look at media facts.
// The file manager, hooks, picker and operation manager outlive a test, so whatever a test sets on
// them is put back or cleared at its end.
class MediaImport : public MediaLayerTest {};
} // namespace

TEST_F(MediaImport, PickedFilesBecomeLayersSpanningTheirMedia) {
    TempDir dir;
    const std::string clip = dir.File("clip.mp4"), still = dir.File("still.png"), tone = dir.File("tone.wav"),
                      text = dir.File("notes.mp4");
    ASSERT_TRUE(
        Ffmpeg("-f lavfi -i testsrc=s=64x48:r=30:d=2 -f lavfi -i sine=d=2 -shortest -c:v libx264 -c:a aac", clip));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:s=40x30 -frames:v 1", still));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=frequency=300:duration=3 -ac 2", tone));
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // import reads it.
    std::ofstream(text) << "not a video";
    auto& files = Quorvel::Project::FileManager::Main();
    auto made = files.NewMedias({clip, still, tone, text}, root, 1.5f);
    ASSERT_EQ(made.size(), 4u) << "an unreadable file still gives a layer, broken and empty";
    ASSERT_TRUE(WaitFor([&] {
        files.Update();
        return !files.IsLoading();
    }));

    auto v = std::dynamic_pointer_cast<NodeMediaVideo>(made[0]);
    ASSERT_TRUE(v);
    // The length is compared loosely, since coded clips and sound rarely end exactly at two
    // seconds; the position is taken as given.
    EXPECT_NEAR(v->TimeLine->End, 2.0f, 0.05f);
    EXPECT_FLOAT_EQ(v->TimeLine->Pos, 1.5f);
    ASSERT_TRUE(v->AssetAudio) << "the clip's sound comes with it";
    // The layer's sound may still be decoding when the file manager is done, so it is waited for
    // separately.
    ASSERT_TRUE(WaitFor([&] { return !v->IsLoading(); }));
    EXPECT_TRUE(v->AssetAudio->PCM());
    auto img = std::dynamic_pointer_cast<NodeMediaImage>(made[1]);
    ASSERT_TRUE(img && img->AssetImage);
    EXPECT_EQ(img->AssetImage->Width, 40);
    auto a = std::dynamic_pointer_cast<NodeMediaAudio>(made[2]);
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->TimeLine->Duration, 3.0f, 0.05f);
    ASSERT_TRUE(WaitFor([&] { return !a->IsLoading(); }));
    EXPECT_TRUE(a->AssetAudio->PCM());
    auto broken = std::dynamic_pointer_cast<NodeMediaVideo>(made[3]);
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->AssetVideo->LinkBroken);
    // The three good files must not be listed as failed.
    EXPECT_EQ(files.FailedFiles(), std::vector<std::string>{text});
}

// A file that cannot be read is said to be unreadable, one that is gone to be missing, one of
// another kind (a text) to be no media: the notice tells the user which it is.
TEST_F(MediaImport, WhatCannotBeImportedIsSaidInWords) {
    TempDir dir;
    const std::string damaged = dir.File("damaged.mp4"), gone = dir.File("gone.mp4");
    const std::string notes = dir.File("notes.txt");
    std::ofstream(damaged) << "the first bytes of a video that never finished copying";
    std::ofstream(notes) << "a shot list";
    // A group of files gives one notice. When a missing and a damaged file come together, the
    // title speaks of the missing one and the text names both.
    struct Case {
        std::vector<std::string> files;
        std::string title;
        std::vector<std::string> named;
    } cases[] = {
        {{damaged}, "_info_media_unreadable", {damaged}},
        {{gone}, "_info_media_missing", {gone}},
        {{gone, damaged}, "_info_media_missing", {gone, damaged}},
        {{notes}, "_info_not_media", {notes}},
    };
    auto& hooks = Quorvel::Project::ProjectHooks::Get();
    const auto kept = hooks.ShowInfo;
    auto& files = Quorvel::Project::FileManager::Main();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + " " + std::to_string(c.files.size()));
        std::vector<std::pair<std::string, std::string>> shown;
        // The hook writes into this round's `shown` by reference, so it must not stay installed
        // after the round ends.
        hooks.ShowInfo = [&](const std::string& title, const std::string& text) { shown.emplace_back(title, text); };
        const auto made = files.NewMedias(c.files, root, 0.0f);
        EXPECT_EQ(made.size(), c.title == "_info_not_media" ? 0u : c.files.size()) << "no layer of a text";
        ASSERT_TRUE(WaitFor([&] {
            files.Update();
            return !files.IsLoading();
        }));
        // Put back ahead of the assertion on the count, which leaves the test when it fails.
        hooks.ShowInfo = kept;
        ASSERT_EQ(shown.size(), 1u) << "one notice";
        EXPECT_EQ(shown[0].first, c.title);
        for (const auto& f : c.named) EXPECT_NE(shown[0].second.find(f), std::string::npos) << f;
        // With the title taken by the missing file, the text has to say in words that the other
        // one is unreadable.
        if (c.files.size() > 1)
            EXPECT_NE(shown[0].second.find(Quorvel::Extension::LocString("_info_media_unreadable")), std::string::npos);
    }
}

TEST_F(MediaImport, AMINIPickRespansTheLayersOfTheMainMediaAndKeepsKeyTimes) {
    TempDir dir;
    const std::string first = dir.File("first.mp4");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=64x48:r=30:d=2 -c:v libx264", first));
    const std::string picked = GreyClip(dir, "30"); // one second
    ASSERT_FALSE(picked.empty());
    auto& files = Quorvel::Project::FileManager::Main();
    auto setting = root->GetProp<Quorvel::Data::DataProjectSetting>();
    // The project is loaded again by its GUID below, so it needs one before it is saved.
    setting->ProjectGUID = Quorvel::Logic::NewGuid();
    setting->ProjectName = "Mini";
    auto made = files.NewMedias({first}, root, 1.0f);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(WaitFor([&] {
        files.Update();
        return !files.IsLoading();
    }));
    auto v = std::dynamic_pointer_cast<NodeMediaVideo>(made[0]);
    ASSERT_TRUE(v);
    // Marks the layer whose media the pick replaces.
    v->MainMINI = true;
    // The layer sits at 1 s and is trimmed by 0.5 s, so it becomes visible at 1.5 s. The new layer
    // must start there.
    v->TimeLine->Start = 0.5f;
    auto* x = v->Transform()->Pos()->X();
    x->ForceAddKeyFrame(0.75f); // world time 1 + 0.75 x 2 = 2.5
    // Saved after the flag, trim and key are set, so that the load below finds them.
    ASSERT_TRUE(files.SaveProject(false, false));

    std::shared_ptr<Node> activated;
    // Keeps the new tree when the project is activated, so the test can look into it.
    Quorvel::Project::ProjectHooks::Get().ActivateMINI = [&](const std::shared_ptr<Node>& r) { activated = r; };
    // Answers the file dialog at once with the one-second clip.
    Quorvel::Native::QVUI::SetPicker(
        [&](const Quorvel::Native::QVUI::PickRequest&, Quorvel::Native::QVUI::Picked done) { done({picked}); });
    ASSERT_TRUE(files.LoadProjectByDir(setting->ProjectGUID, Quorvel::Project::ELoadMode::CreateMini));
    ASSERT_TRUE(WaitFor([&] {
        files.Update();
        return !files.IsLoading();
    }));
    // The picker refers to locals of this test, so it is removed as soon as the load is over.
    Quorvel::Native::QVUI::SetPicker(nullptr);
    ASSERT_TRUE(activated);
    std::vector<std::shared_ptr<Node>> all;
    activated->GetAllChildren(all);
    ASSERT_EQ(all.size(), 1u);
    auto mini = std::dynamic_pointer_cast<NodeMediaVideo>(all[0]);
    ASSERT_TRUE(mini);
    // The layer shows a copy in the project's media folder; the picked file stays the person's.
    const fs::path shown = mini->AssetVideo->AbsolutePath;
    EXPECT_NE(shown.string(), picked);
    EXPECT_EQ(shown.parent_path().filename(), "Medias");
    EXPECT_EQ(shown.extension(), fs::path(picked).extension());
    EXPECT_TRUE(fs::exists(shown));
    EXPECT_TRUE(fs::exists(picked));
    EXPECT_FLOAT_EQ(mini->TimeLine->Start, 0.0f);
    // The end follows the new one-second clip, not the two seconds of the first.
    EXPECT_NEAR(mini->TimeLine->End, 1.0f, 0.02f);
    EXPECT_FLOAT_EQ(mini->TimeLine->Pos, 1.5f) << "visible from the same instant as before";
    auto keys = mini->Transform()->Pos()->X()->KeyFrames;
    ASSERT_EQ(keys.size(), 1u);
    // A key's X is a share of the layer's length. The old key stood at 1 + 0.75 x 2 = 2.5 s; from
    // 1.5 s over one second that takes an X near 1, so X has to be worked out anew.
    EXPECT_NEAR(mini->TimeLine->Pos + keys[0]->X() * mini->GetTimeLineDuration(), 2.5f, 0.03f)
        << "the key keeps its time";
    Quorvel::Project::ProjectHooks::Reset();
}

TEST_F(MediaImport, ReplacingTheMediaEmptiesTheSpeedRampsCache) {
    TempDir dir;
    // The rate goes into the file name, so the two clips do not overwrite each other.
    const std::string a = GreyClip(dir, "30"), b = GreyClip(dir, "25");
    ASSERT_FALSE(a.empty() || b.empty());
    auto v = VideoLayer(*root, a);
    auto ramp = std::make_shared<Quorvel::Data::DataSpeedRamp>(v.get());
    v->Props->push_back(ramp);
    ramp->RebuildCache(true);
    // Without a filled cache first, the zero at the end would prove nothing.
    ASSERT_GT(ramp->CacheSize(), 0u);
    auto& ops = Quorvel::Ops::OPManager::Main();
    // The keys and a clone of the time line are taken before the replacement, so they hold the
    // state from before it. Enqueue just queues the operation; RunAll carries it out.
    ops.Enqueue(std::make_shared<Quorvel::Ops::OPReplaceMedia>(v, v->GetAllKeyFrames(false, true), v->TimeLine->Clone(),
                                                               a, b, true));
    ops.RunAll();
    EXPECT_EQ(v->AssetVideo->AbsolutePath, b);
    EXPECT_EQ(ramp->CacheSize(), 0u);
    // The manager is shared between tests, so no undo or redo step for this tree may remain after
    // the fixture closes it.
    ops.ClearUndoStack();
    ops.ClearRedoStack();
}
