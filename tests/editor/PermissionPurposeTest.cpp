// The explanation before the first media pick in the editor: it shows over the editor, the
// picker opens four frames later above it, and it goes once the picker has answered; later
// picks go straight to the picker.
#include "editor/EditorFixture.h"

#include "core/Env.h"
#include "core/PlayerConfig.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "ui/home/UIPermissionPurpose.h"
#include "ui/UiShots.h"
#include "ui/kit/files/UIFileChooser.h"

namespace QvTest {

using Quorvel::UI::UIPermissionPurpose;

// Only a Chinese Android build asks before a pick; the desktop never needs to.
class PermissionPurpose : public EditorTestBase {
protected:
    void SetUp() override {
        EditorTestBase::SetUp();
        setenv("LC_ALL", "zh_CN.UTF-8", 1);
        Quorvel::Env::SetPlatform(Quorvel::EPlatform::Android);
        Engine::Prefs::SetInt("huawei_mediapicked", 1); // the answer is kept once a pick returned
    }
    void TearDown() override {
        Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
        unsetenv("LC_ALL");
        EditorTestBase::TearDown();
    }
    static bool PanelShown() {
        UIPermissionPurpose* panel = UIPermissionPurpose::Existing();
        return panel && panel->Owner()->ActiveInHierarchy();
    }
};

TEST_F(PermissionPurpose, TheFirstMediaPickIsExplainedOverTheEditorUntilThePickerAnswers) {
    ASSERT_NE(Open(), nullptr);
    Quorvel::PlayerConfig::SetPermissionRequested(false);
    Editor()->OnCreateNode("_NewNode/_Media/_Video");
    ui->Step();
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(UIPermissionPurpose::Existing()->Owner()->Parent(), Editor()->Owner()) << "over the editor";
    EXPECT_EQ(Find("EditorCanvas/FileChooser"), nullptr) << "the picker waits four frames";
    EXPECT_TRUE(Quorvel::PlayerConfig::PermissionRequested());
    for (Engine::UI::Label* l : UIPermissionPurpose::Existing()->Owner()->GetComponentsInChildren<Engine::UI::Label>())
        EXPECT_NE(l->Text().rfind("_", 0), 0u) << "a raw key: " << l->Text();
    EXPECT_TRUE(ui->SavePng(ShotPath("editor-permission-purpose.png")));
    ui->Step(6);
    Engine::SceneObject* chooser = Find("EditorCanvas/FileChooser");
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(PanelShown()) << "explained while the picker is open";
    EXPECT_GT(Engine::UI::RectOf(chooser)->SiblingIndex(),
              Engine::UI::RectOf(UIPermissionPurpose::Existing()->Owner())->SiblingIndex())
        << "the picker lies above the panel";

    ui->Tap(Find("EditorCanvas/FileChooser/Panel/Cancel"));
    ui->Step(3);
    EXPECT_EQ(Find("EditorCanvas/FileChooser"), nullptr);
    EXPECT_FALSE(PanelShown()) << "gone with the picker";

    Editor()->OnCreateNode("_NewNode/_Media/_Video");
    ui->Step();
    EXPECT_FALSE(PanelShown()) << "explained once";
    EXPECT_NE(Find("EditorCanvas/FileChooser"), nullptr);
    ui->Tap(Find("EditorCanvas/FileChooser/Panel/Cancel"));
    ui->Step(3);
}

} // namespace QvTest
