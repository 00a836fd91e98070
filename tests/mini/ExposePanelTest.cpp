// The expose panel through the harness: a keyed parameter only warns; ticking a vector exposes
// all its components and each can be unticked; the order field takes whole numbers only; the
// first exposed parameter's layer becomes the main layer and the "mini" marker follows on
// closing; a cancel clears what the panel set.
#include "MINIScreenFixture.h"

#include "core/Extension.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "model/params/PKeyFrame.h"
#include "ui/mini/UIMINIExposeEditor.h"
#include "ui/props/UIWarningBox.h"

namespace QvTest {

using Quorvel::UI::UIMINIExposeEditor;

class ExposePanel : public MINIScreenTest {
protected:
    std::shared_ptr<Node> MakeLayer() {
        OpenEditor();
        const std::string still = Scratch("still.png");
        EXPECT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:size=32x32 -frames:v 1", still));
        auto layer = Import(still);
        Save();
        return layer;
    }
    void Type(Engine::UI::InputField* field, const std::string& text) {
        ui->Tap(field->Owner());
        ui->Key(Engine::Key::A, true);
        ui->Type(text);
        ui->Key(Engine::Key::Return);
        ui->Step(2);
    }
};

TEST_F(ExposePanel, TickingAVectorExposesItsComponentsAndClosingWritesTheMarker) {
    auto layer = MakeLayer();
    ASSERT_NE(layer, nullptr);
    auto scale = std::dynamic_pointer_cast<Quorvel::Data::PVector2>(TransformParam(layer, "_scale"));
    const std::string marker = (fs::path(ProjectFolder()) / "mini").string();
    UIMINIExposeEditor* e = UIMINIExposeEditor::Instance();
    e->Activate(scale);
    ui->Step(2);
    EXPECT_TRUE(layer->MainMINI) << "the first exposed parameter's layer becomes the main layer";
    ui->Tap(e->ParamCheck->Owner());
    ui->Step(2);
    EXPECT_TRUE(scale->HasMINI(EMINIFlags::Param));
    EXPECT_TRUE(scale->Params[0]->HasMINI(EMINIFlags::Param));
    EXPECT_TRUE(scale->Params[1]->HasMINI(EMINIFlags::Param));
    ui->Tap(e->XYZ[1]->Owner());
    ui->Step(2);
    EXPECT_FALSE(scale->Params[1]->HasMINI(EMINIFlags::Param)) << "Y unticked, X stays";
    EXPECT_TRUE(scale->Params[0]->HasMINI(EMINIFlags::Param));
    Type(e->CustomOrder, " 12a ");
    EXPECT_EQ(scale->MINIOrder, 0) << "not a whole number: 0";
    Type(e->CustomOrder, " 7 ");
    EXPECT_EQ(scale->MINIOrder, 7);
    EXPECT_EQ(scale->Params[0]->MINIOrder, 7);
    Type(e->CustomName, "  Size  ");
    EXPECT_EQ(scale->GetMININame(), "Size");
    EXPECT_TRUE(ui->SavePng(ShotPath("mini-expose-panel.png")));
    ui->Tap(e->Confirm->Owner());
    ui->Step(2);
    EXPECT_FALSE(e->IsShown());
    EXPECT_TRUE(fs::exists(marker)) << "a main layer: the project is a MINI project";

    // Cancelling clears the flags and the main mark; the stale marker goes.
    e->Activate(scale);
    ui->Step(2);
    ui->Tap(e->Cancel->Owner());
    ui->Step(2);
    EXPECT_EQ(scale->MINIFlags, EMINIFlags::None);
    EXPECT_FALSE(layer->MainMINI);
    EXPECT_FALSE(fs::exists(marker));
}

// Escape closes the panel as Confirm does: what it shows is kept, typed text included, and the
// marker follows.
TEST_F(ExposePanel, EscapeClosesThePanelKeepingItsChoices) {
    auto layer = MakeLayer();
    ASSERT_NE(layer, nullptr);
    auto rotation = TransformParam(layer, "_rotation");
    const std::string marker = (fs::path(ProjectFolder()) / "mini").string();
    UIMINIExposeEditor* e = UIMINIExposeEditor::Instance();
    e->Activate(rotation);
    ui->Step(2);
    ui->Tap(e->ParamCheck->Owner());
    ui->Step(2);
    ASSERT_TRUE(rotation->HasMINI(EMINIFlags::Param));
    Type(e->CustomName, "Turn");
    ui->Key(Engine::Key::Escape);
    ui->Step(2);
    EXPECT_FALSE(e->IsShown());
    EXPECT_TRUE(rotation->HasMINI(EMINIFlags::Param));
    EXPECT_EQ(rotation->GetMININame(), "Turn");
    EXPECT_TRUE(layer->MainMINI);
    EXPECT_TRUE(fs::exists(marker));
    ui->Key(Engine::Key::Escape); // nothing open any more: nothing happens
    ui->Step(2);
    EXPECT_TRUE(rotation->HasMINI(EMINIFlags::Param));
}

TEST_F(ExposePanel, AKeyedParameterOnlyWarns) {
    auto layer = MakeLayer();
    ASSERT_NE(layer, nullptr);
    auto rotation = std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(TransformParam(layer, "_rotation"));
    rotation->KeyFrames.push_back(std::make_shared<Quorvel::Data::PKeyFrame>(0.5f, rotation.get()));
    UIMINIExposeEditor* e = UIMINIExposeEditor::Instance();
    e->Activate(rotation);
    ui->Step(2);
    EXPECT_TRUE(e->Warning->Owner()->ActiveSelf());
    EXPECT_EQ(e->Warning->Info->Text(), Quorvel::Extension::LocString("_mini_has_keyframe"));
    EXPECT_FALSE(e->ParamItem->ActiveSelf()) << "nothing can be exposed";
    EXPECT_FALSE(e->NodeItem->Owner()->ActiveSelf());
    EXPECT_FALSE(layer->MainMINI);
    ui->Tap(e->Confirm->Owner());
    ui->Step(2);
    EXPECT_EQ(rotation->MINIFlags, EMINIFlags::None);
}

} // namespace QvTest

#include "core/Config.h"
#include "engine/platform/Platform.h"

namespace QvTest {

// The panel's help button opens the MINI guide page of the interface language in the browser.
TEST_F(ExposePanel, TheHelpButtonOpensTheMINIGuideOfTheInterfaceLanguage) {
    auto layer = MakeLayer();
    ASSERT_NE(layer, nullptr);
    std::vector<std::string> opened;
    Engine::Platform::SetURLOpener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    UIMINIExposeEditor* e = UIMINIExposeEditor::Instance();
    e->Activate(TransformParam(layer, "_opacity"));
    ui->Step(2);
    ASSERT_NE(e->Help, nullptr);
    ui->Tap(e->Help->Owner());
    ui->Step();
    Engine::Platform::SetURLOpener(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], Quorvel::Config::URLMINI());
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u) << opened[0];
    EXPECT_NE(opened[0].find("/en/"), std::string::npos) << "the English interface's page";
    e->Deactivate();
    ui->Step(2);
}

} // namespace QvTest
