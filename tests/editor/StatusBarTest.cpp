// The status bar's layer icons as a person uses them: the tool menu per layer kind and its
// entries, solo, renaming by typing, and the media information pop-up.
#include "StatusBarFixture.h"

#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "support/Text.h"
#include "ui/UiShots.h"
#include "ui/editor/panels/UIMediaInfo.h"
#include "engine/ui/Label.h"
#include "ui/timeline/layers/UINodeContainer.h"
#include "ui/timeline/layers/UIPropNode.h"
#include "ui/timeline/layers/UILayerManager.h"

namespace QvTest {

// Each kind of layer is made by ffmpeg, imported through the fixture and asked for its menu. The
// clip has a picture and no sound, the tone has sound and no picture, so the two row lists differ
// by exactly what needs a picture: time interpolation and conversion.
TEST_F(StatusBar, ToolMenuOffersWhatTheLayerKindCanDo) {
    const std::string clip = media.File("clip.mp4"), tone = media.File("tone.wav");
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i testsrc=size=160x90:rate=30:duration=1 -pix_fmt yuv420p", clip));
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i sine=frequency=440:duration=1", tone));
    ASSERT_NE(Open(), nullptr);
    using Rows_ = std::vector<std::string>;
    // Rows are compared as whole lists, so a changed order, an extra row or a missing one fails
    // the case as surely as a wrong text.
    struct {
        std::string file;
        Rows_ rows;
    } cases[] = {
        {clip, {"Delete", "Duplicate", "Replace media", "Time interpolation", "Convert to", "Other"}},
        {tone, {"Delete", "Duplicate", "Replace media", "Other"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto layer = Import(c.file);
        // Import returns the node that the status bar shows afterwards. The root here would mean
        // the bar still stands for the project, and the menu below would be the wrong one.
        ASSERT_NE(layer, Quorvel::OpenProject::Current().Root);
        TapIcon("ToolIcon");
        // An ASSERT inside TapIcon leaves only that helper, not the test, so the menu is checked
        // again here before Rows reads through the pointer.
        ASSERT_NE(Status()->OpenedMenu(), nullptr);
        EXPECT_EQ(Rows(Status()->OpenedMenu()), c.rows);
        Choose("Other"); // render-ahead is not offered on the desktop
        // Choosing "Other" replaces the opened menu with its submenu, so OpenedMenu has to be
        // asked again; a pointer kept from before would name the first menu.
        const Rows_ other = Rows(Status()->OpenedMenu());
        EXPECT_EQ(std::count(other.begin(), other.end(), "Render ahead"), 0);
        EXPECT_EQ(std::count(other.begin(), other.end(), "Media information"), 1);
        // No row of the submenu was chosen, so it is closed by hand before the next case imports
        // its file.
        Status()->OpenedMenu()->Deactivate();
    }
}

// The project's line under its name: size, rate, length and the number of layers, in words of
// the interface language.
TEST_F(StatusBar, TheProjectLineCountsItsLayersInTheInterfaceLanguage) {
    ASSERT_NE(Open(), nullptr);
    auto& root = Quorvel::OpenProject::Current().Root;
    // The counts must rise from case to case: the loop only adds layers to the one open project
    // and never takes any away.
    struct {
        size_t layers;
        std::string english, chinese;
    } cases[] = {
        {0, "  0 layers", "  0 个图层"},
        {1, "  1 layer", "  1 个图层"},
        {2, "  2 layers", "  2 个图层"},
    };
    // The size is compared first because the subtraction is unsigned and would wrap round for a
    // line shorter than the ending. Matching at the end also tells singular from plural: "  1
    // layer" is no ending of "  1 layers".
    auto endsWith = [](const std::string& s, const std::string& end) {
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    };
    for (const auto& c : cases) {
        while (Layers() < c.layers) root->AddChild(std::make_shared<Quorvel::Logic::Node>());
        ASSERT_EQ(Layers(), c.layers);
        const std::string english = UIStatus::ProjectLine();
        EXPECT_TRUE(endsWith(english, c.english)) << english;
        EXPECT_NE(english.find(" s  "), std::string::npos) << english;
        // The line is built again inside the callback, since its words depend on the language in
        // force at the time of the call.
        InChinese([&] {
            const std::string chinese = UIStatus::ProjectLine();
            EXPECT_TRUE(endsWith(chinese, c.chinese)) << chinese;
            EXPECT_NE(chinese.find(" 秒  "), std::string::npos) << chinese;
        });
    }
}

TEST_F(StatusBar, TimeInterpolationTicksTheChosenModeAndMediaInfoShowsTheFile) {
    const std::string clip = media.File("clip.mp4");
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i testsrc=size=160x90:rate=30:duration=1 -pix_fmt yuv420p", clip));
    ASSERT_NE(Open(), nullptr);
    // The cast gives null both for a failed import and for a layer of another kind, so one check
    // covers the two before TimeInterp is read.
    auto video = std::dynamic_pointer_cast<Quorvel::Logic::NodeMediaVideo>(Import(clip));
    ASSERT_NE(video, nullptr);
    TapIcon("ToolIcon");
    Choose("Time interpolation");
    Choose("Frame blending");
    EXPECT_EQ(video->TimeInterp, Quorvel::Logic::NodeMediaVideo::ETimeInterpolation::FrameBlending);
    // Picking a mode in the submenu closes the whole menu, which is why the tool icon is tapped
    // afresh below.
    EXPECT_EQ(Status()->OpenedMenu(), nullptr);

    TapIcon("ToolIcon");
    Choose("Other");
    Choose("Media information");
    Engine::SceneObject* box = Find("EditorCanvas/Helper/MediaInfo");
    ASSERT_NE(box, nullptr);
    auto* info = box->GetComponent<Quorvel::UI::UIMediaInfo>();
    ASSERT_TRUE(info->IsShown());
    const std::string text = info->Text->Text();
    // The one-second clip is smaller than a mebibyte, so its size shows as 0.0M. The blank line
    // before it comes from the '|' that separates the parts of the raw text; none may be left
    // over.
    EXPECT_NE(text.find("\n\nSize: 0.0M"), std::string::npos) << text;
    EXPECT_EQ(text.find('|'), std::string::npos);
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-media-info.png")));
    // A tap on the backdrop dismisses the pop-up.
    ui->Tap(info->Bkg->Owner());
    ui->Step();
    EXPECT_FALSE(info->IsShown());
}

TEST_F(StatusBar, MediaSizeIsWholeMebibytes) {
    // 1992294 bytes are about 1.9 MiB and show as 1.0M, which proves that the size is cut down and
    // not rounded to 2.0M. 3u << 20 is 3145728 bytes, exactly 3 MiB.
    struct {
        std::uintmax_t bytes;
        const char* shown;
    } cases[] = {{0, "a|Size: 0.0M"}, {1992294, "a|Size: 1.0M"}, {3u << 20, "a|Size: 3.0M"}};
    for (const auto& c : cases) EXPECT_EQ(UIStatus::MediaInfoText("a", c.bytes), c.shown);
    EXPECT_EQ(Quorvel::UI::UIMediaInfo::Paragraphs("Video: h264|Audio: none"), "Video: h264\n\nAudio: none");
}

TEST_F(StatusBar, TheProjectLineGivesTheLengthUpToTheLastLayersEnd) {
    ASSERT_NE(Open(), nullptr);
    auto root = Quorvel::OpenProject::Current().Root;
    // A project without layers still has a length, 10 seconds.
    EXPECT_NE(UIStatus::ProjectLine().find(" 10.0 s  0 layers"), std::string::npos) << UIStatus::ProjectLine();
    // A two-minute clip starting at 5 s, and a short title: the project runs to 125 s.
    auto clip = Quorvel::Logic::Node::New<Quorvel::Logic::Node>(Quorvel::Logic::ENode::Normal);
    clip->TimeLine->Pos = 5.0f;
    // The end counts from the layer's own start, so the project's length is Pos + End: 5 + 120 =
    // 125 s.
    clip->TimeLine->End = clip->TimeLine->Duration = 120.0f;
    root->AddChild(clip);
    EXPECT_NE(UIStatus::ProjectLine().find(" 125.0 s  1 layer"), std::string::npos) << UIStatus::ProjectLine();
    // The search above would also accept "1 layers", as it looks for a part of the line; this one
    // rules the plural out.
    EXPECT_EQ(UIStatus::ProjectLine().find("layers"), std::string::npos) << UIStatus::ProjectLine();
    // The second layer keeps its default time line, which ends before 125 s, so the count rises
    // while the length stays.
    root->AddChild(Quorvel::Logic::Node::New<Quorvel::Logic::Node>(Quorvel::Logic::ENode::Normal));
    EXPECT_NE(UIStatus::ProjectLine().find(" 125.0 s  2 layers"), std::string::npos) << UIStatus::ProjectLine();
}

TEST_F(StatusBar, SoloHidesTheOtherLayersAndRenameTakesTheTypedText) {
    const std::string a = media.File("a.mp4"), b = media.File("b.mp4");
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i testsrc=size=160x90:rate=30:duration=1 -pix_fmt yuv420p", a));
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i testsrc=size=160x90:rate=30:duration=1 -pix_fmt yuv420p", b));
    ASSERT_NE(Open(), nullptr);
    // The order matters: Import selects what it adds, so the second layer is the selected one when
    // solo and rename are tapped.
    auto first = Import(a);
    auto second = Import(b);
    ASSERT_NE(first, second);
    TapIcon("SoloIcon");
    EXPECT_TRUE(Status()->SoloOn());
    EXPECT_TRUE(first->HideForSolo);
    EXPECT_FALSE(second->HideForSolo);
    // The same icon switches solo off again, and the hidden layer has to come back.
    TapIcon("SoloIcon");
    EXPECT_FALSE(Status()->SoloOn());
    EXPECT_FALSE(first->HideForSolo);

    TapIcon("ReNameIcon");
    Engine::UI::InputField* field = Status()->NameInputField;
    ASSERT_TRUE(field->Owner()->ActiveInHierarchy());
    // The field opens with the current name in it.
    EXPECT_EQ(field->Text(), second->Name);
    ui->Type("Intro"); // replaces the selected name
    // Return commits the name and hides the field; the model, the bar's label and the node strip
    // must then agree.
    ui->Key(Engine::Key::Return);
    ui->Step(2);
    EXPECT_EQ(second->Name, "Intro");
    EXPECT_EQ(Status()->Name->Text(), "Intro");
    EXPECT_FALSE(field->Owner()->ActiveInHierarchy());
    Quorvel::UI::UIPropNode* box = Quorvel::UI::UINodeContainer::Instance()->FindByNode(second.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Text->Text(), "Intro") << "the node strip shows the new name";
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-status-renamed.png")));
}

TEST_F(StatusBar, TheLayerMenuOpensTheLayerManager) {
    ASSERT_NE(Open(), nullptr);
    // The root is selected: its own layer-manager icon sits beside undo and redo.
    Engine::SceneObject* icon = Find(std::string(Bar) + "LayerManagerIconRoot");
    // TapIcon can't reach this icon because it looks under IconGroup, while this one lies directly
    // under the bar.
    ASSERT_NE(icon, nullptr);
    ui->Tap(icon);
    ui->Step(2);
    ASSERT_NE(Status()->OpenedMenu(), nullptr);
    Choose("Layer manager");
    Quorvel::UI::UILayerManager* manager = Editor()->LayerManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsOpen());
    manager->Deactivate();
}

} // namespace QvTest
