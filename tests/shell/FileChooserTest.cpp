// The file chooser's rows under real taps: one click selects a file and Open hands it back, a
// double click on a file opens it at once, two slow clicks only toggle it, and a folder opens on
// one click. Its keys: a path typed on the path line, Enter and Backspace.
#include "ShellFixture.h"

#include "support/ScratchDataFolder.h"
#include "support/Text.h"
#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollRect.h"
#include "ui/kit/files/UIFileChooser.h"

#include <cmath>
#include <fstream>

namespace QvTest {

using Quorvel::UI::UIFileChooser;

class FileChooserTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        folder = ScratchFile("filechooser");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "sub");
        std::ofstream(folder / "a.mp4") << "a";
        std::ofstream(folder / "b.mp4") << "b";
    }
    UIFileChooser* OpenChooser(bool multiple = false) {
        Quorvel::Native::QVUI::PickRequest request;
        request.extensions = {"mp4"};
        request.multiple = multiple;
        request.start = folder.string();
        picked.clear();
        done = false;
        UIFileChooser* c = UIFileChooser::Open(overlay->Owner(), request, [this](std::vector<std::string> paths) {
            done = true;
            picked = std::move(paths);
        });
        ui->Step(2);
        return c;
    }
    Engine::SceneObject* Row(UIFileChooser* c, const std::string& name) {
        return c->Owner()->FindChild("Panel/List/Viewport/Content/" + name);
    }

    std::filesystem::path folder;
    std::vector<std::string> picked;
    bool done = false;
};

TEST_F(FileChooserTest, ADoubleClickOnAFileOpensIt) {
    UIFileChooser* c = OpenChooser();
    ASSERT_NE(c, nullptr);
    Engine::SceneObject* row = Row(c, "b.mp4");
    ASSERT_NE(row, nullptr);
    ui->DoubleTap(row, 0.15);
    ui->Step(2);
    ASSERT_TRUE(done);
    EXPECT_EQ(picked, (std::vector<std::string>{(folder / "b.mp4").string()}));
}

TEST_F(FileChooserTest, TwoSlowClicksToggleAndOpenHandsBackTheSelection) {
    UIFileChooser* c = OpenChooser(true);
    ASSERT_NE(c, nullptr);
    ui->Tap(Row(c, "a.mp4"));
    ui->Step();
    ui->Advance(1.0);
    ui->Tap(Row(c, "b.mp4"));
    ui->Step();
    ui->Advance(1.0);
    ui->Tap(Row(c, "b.mp4")); // slow: b is off again
    ui->Step();
    EXPECT_FALSE(done);
    ui->Tap(c->Owner()->FindChild("Panel/Open"));
    ui->Step(2);
    ASSERT_TRUE(done);
    EXPECT_EQ(picked, (std::vector<std::string>{(folder / "a.mp4").string()}));
}

// In a folder of many files, picking one further down keeps the list where it was scrolled
// to, so that the next can be picked beside it.
// Shift-click takes the run of files from the last file clicked up to the one clicked, either
// way up, and leaves the folders among them out.
TEST_F(FileChooserTest, AShiftClickTakesTheRunOfFilesFromTheLastClickedOne) {
    std::ofstream(folder / "c.mp4") << "c";
    std::ofstream(folder / "d.mp4") << "d";
    const auto path = [this](const char* name) { return (folder / name).string(); };
    struct Case {
        const char* first;
        const char* shifted;
        std::vector<std::string> picked;
    };
    const Case cases[] = {
        {"a.mp4", "c.mp4", {path("a.mp4"), path("b.mp4"), path("c.mp4")}},
        {"d.mp4", "b.mp4", {path("b.mp4"), path("c.mp4"), path("d.mp4")}},
        {"sub", "b.mp4", {path("b.mp4")}}, // a folder is no start: the click only selects
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.first) + " then shift " + k.shifted);
        UIFileChooser* c = OpenChooser(true);
        ASSERT_NE(c, nullptr);
        if (std::string(k.first) == "sub") {
            ui->Tap(Row(c, "sub"));
            ui->Step(2);
            c->Up();
            ui->Step(2);
        } else {
            ui->Tap(Row(c, k.first));
            ui->Step();
        }
        ui->Advance(1.0);
        ui->HoldKey(Engine::Key::LeftShift, true);
        ui->Tap(Row(c, k.shifted));
        ui->Step();
        ui->HoldKey(Engine::Key::LeftShift, false);
        ui->Tap(c->Owner()->FindChild("Panel/Open"));
        ui->Step(2);
        ASSERT_TRUE(done);
        EXPECT_EQ(picked, k.picked);
    }
}

TEST_F(FileChooserTest, APickInAScrolledListKeepsItsPlace) {
    for (int i = 0; i < 40; ++i) std::ofstream(folder / ("clip" + std::to_string(100 + i) + ".mp4")) << i;
    UIFileChooser* c = OpenChooser(true);
    ASSERT_NE(c, nullptr);
    Engine::SceneObject* list = c->Owner()->FindChild("Panel/List");
    ASSERT_NE(list, nullptr);
    auto* scroll = list->GetComponent<Engine::UI::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    using Engine::UI::UiHarness;
    for (int notch = 0; notch < 20; ++notch) {
        ui->Wheel(UiHarness::CenterOf(list), glm::vec2(0.0f, -1.0f));
        ui->Step();
    }
    const float scrolled = scroll->VerticalNormalizedPosition();
    ASSERT_LT(scrolled, 0.9f) << "the wheel moved the list";
    // A row in the middle of the list as it now stands, and the one below it.
    std::string first, second;
    for (int i = 100; i < 139 && second.empty(); ++i) {
        const std::string name = "clip" + std::to_string(i) + ".mp4";
        if (std::abs(UiHarness::CenterOf(Row(c, name)).y - UiHarness::CenterOf(list).y) > 60.0f) continue;
        first = name;
        second = "clip" + std::to_string(i + 1) + ".mp4";
    }
    ASSERT_FALSE(first.empty()) << "a row stands in the middle of the list";
    ASSERT_NE(first, "clip100.mp4") << "the list is scrolled";
    const glm::vec2 before = UiHarness::CenterOf(Row(c, first));
    ui->Tap(Row(c, first));
    ui->Step(2);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), scrolled, 1e-3f);
    EXPECT_NEAR(UiHarness::CenterOf(Row(c, first)).y, before.y, 0.5f) << "the picked row stays under the pointer";
    ui->Advance(1.0);
    ui->Tap(Row(c, second));
    ui->Step(2);
    ui->Advance(1.0);
    ui->Tap(c->Owner()->FindChild("Panel/Open"));
    ui->Step(2);
    ASSERT_TRUE(done);
    EXPECT_EQ(picked, (std::vector<std::string>{(folder / first).string(), (folder / second).string()}));
}

TEST_F(FileChooserTest, AFolderOpensOnOneClick) {
    UIFileChooser* c = OpenChooser();
    ASSERT_NE(c, nullptr);
    ui->Tap(Row(c, "sub"));
    ui->Step(2);
    EXPECT_EQ(c->Folder(), folder / "sub");
    EXPECT_FALSE(done);
}

TEST_F(FileChooserTest, NamesAreListedAsTheyAreRead) {
    for (const char* name : {"pic19.mp4", "pic2.mp4", "Pic10.mp4", "pic002b.mp4", "B.mp4", "clip 1.mp4"})
        std::ofstream(folder / name) << "x";
    std::filesystem::create_directories(folder / "Sub 10");
    std::filesystem::create_directories(folder / "sub 9");
    UIFileChooser* c = OpenChooser();
    ASSERT_NE(c, nullptr);
    std::vector<std::string> names;
    for (const auto& e : c->Entries()) names.push_back(e.filename().string());
    // Folders first, then files; case aside, digits by their number.
    EXPECT_EQ(names, (std::vector<std::string>{"sub", "sub 9", "Sub 10", "a.mp4", "B.mp4", "b.mp4", "clip 1.mp4",
                                               "pic2.mp4", "pic002b.mp4", "Pic10.mp4", "pic19.mp4"}));
}

// What a person types on the path line, and where it leads.
// The program's own picks (media, look-up tables, fonts, models, archives) are titled in words of
// the interface language.
TEST_F(FileChooserTest, EveryPickIsTitledInTheInterfaceLanguage) {
    using Quorvel::Native::QVUI;
    UIFileChooser::InstallAsPicker();
    UIFileChooser::Host() = [this] { return overlay->Owner(); };
    const std::vector<std::pair<std::string, std::function<void()>>> picks = {
        {"media", [] { QVUI::PickMedia(Quorvel::Logic::EMedia::Video, nullptr, false, false); }},
        {"look-up table", [] { QVUI::PickCubeFile(nullptr); }},
        {"font", [] { QVUI::PickFontFile(nullptr); }},
        {"model", [] { QVUI::PickModelFile(nullptr); }},
        {"archive", [] { QVUI::PickZipFile(nullptr); }},
    };
    auto check = [&](const std::string& title) {
        for (const auto& [what, pick] : picks) {
            pick();
            ui->Step(2);
            const auto shown = overlay->Owner()->GetComponentsInChildren<UIFileChooser>();
            ASSERT_EQ(shown.size(), 1u) << what;
            UIFileChooser* c = shown[0];
            auto* label = c->Owner()->FindChild("Panel/Title")->GetComponent<Engine::UI::Label>();
            ASSERT_NE(label, nullptr) << what;
            EXPECT_EQ(label->Text(), title) << what;
            c->OnCancel();
            ui->Step();
        }
    };
    check("Select Files");
    InChinese([&] { check("选择文件"); });
    UIFileChooser::Host() = nullptr;
    QVUI::SetPicker(nullptr);
}

TEST_F(FileChooserTest, APathTypedOnThePathLineOpensItsFolderOrFile) {
    std::ofstream(folder / "notes.txt") << "n";
    struct Case {
        std::string typed;
        std::filesystem::path folder; // where the chooser stands after
        bool picked;                  // a file was handed back
        std::string problem;          // what the chooser says; empty for none
    };
    const std::vector<Case> cases = {
        {(folder / "sub").string(), folder / "sub", false, ""},
        {"sub", folder / "sub", false, ""}, // relative to the folder shown
        {(folder / "sub" / "..").string() + "/", folder, false, ""},
        {(folder / "b.mp4").string(), folder, true, ""},
        {(folder / "missing").string(), folder, false, "There is no folder or file at this path"},
        {(folder / "notes.txt").string(), folder, false, "This kind of file can't be opened here"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        UIFileChooser* c = OpenChooser();
        ASSERT_NE(c, nullptr);
        auto* line = c->Owner()->FindChild("Panel/Path")->GetComponent<Engine::UI::InputField>();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->Text(), folder.string()) << "the line shows the folder";
        ui->Tap(line->Owner());
        ui->Step();
        ui->Key(Engine::Key::A, true);
        ui->Type(k.typed);
        ui->Key(Engine::Key::Return);
        ui->Step(2);
        EXPECT_EQ(done, k.picked);
        if (k.picked) {
            EXPECT_EQ(picked, (std::vector<std::string>{(folder / "b.mp4").string()}));
            continue;
        }
        EXPECT_EQ(c->Folder(), k.folder);
        EXPECT_EQ(c->Problem(), k.problem);
        EXPECT_EQ(line->Text(), k.folder.string()) << "the line shows the folder again";
        c->OnCancel();
        ui->Step();
    }
}

TEST_F(FileChooserTest, EnterOpensTheSelectionAndBackspaceGoesUp) {
    UIFileChooser* c = OpenChooser();
    ASSERT_NE(c, nullptr);
    ui->Tap(Row(c, "sub"));
    ui->Step(2);
    ASSERT_EQ(c->Folder(), folder / "sub");
    ui->Key(Engine::Key::Backspace);
    ui->Step(2);
    EXPECT_EQ(c->Folder(), folder);

    ui->Key(Engine::Key::Return);
    ui->Step(2);
    EXPECT_FALSE(done) << "nothing is selected yet";
    ui->Tap(Row(c, "a.mp4"));
    ui->Step();
    ui->Key(Engine::Key::Return);
    ui->Step(2);
    ASSERT_TRUE(done);
    EXPECT_EQ(picked, (std::vector<std::string>{(folder / "a.mp4").string()}));
}

// A folder opened from far down a long list shows its rows from the top, not the long list's
// scroll past their end.
TEST_F(FileChooserTest, AFolderOpenedFromDownALongListShowsItsRows) {
    for (int i = 0; i < 40; ++i) std::filesystem::create_directories(folder / ("long" + std::to_string(100 + i)));
    std::ofstream(folder / "long139" / "c.mp4") << "c";
    UIFileChooser* c = OpenChooser();
    ASSERT_NE(c, nullptr);
    auto* list = c->Owner()->FindChild("Panel/List")->GetComponent<Engine::UI::ScrollRect>();
    ASSERT_NE(list, nullptr);
    list->SetNormalizedPosition(glm::vec2(0.0f, 0.0f)); // scrolled to the end
    ui->Step(2);
    ASSERT_NE(Row(c, "long139"), nullptr);
    ui->Tap(Row(c, "long139"));
    ui->Step(2);
    ASSERT_EQ(c->Folder(), folder / "long139");
    Engine::SceneObject* row = Row(c, "c.mp4");
    ASSERT_NE(row, nullptr);
    const Engine::UI::UiRect view = Engine::UI::RectOf(list->Owner())->WorldRect();
    const Engine::UI::UiRect shown = Engine::UI::RectOf(row)->WorldRect();
    EXPECT_GE(shown.y, view.y - 0.5f) << "the folder's only row lies inside the list";
    EXPECT_LE(shown.Max().y, view.Max().y + 0.5f);
}

} // namespace QvTest
