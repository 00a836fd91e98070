// The tips overlay over the editor: the tool bar's tips button shows the tips that fit the
// screen, and each tutorial step shows once, never after the tutorial was skipped.
#include "editor/EditorFixture.h"

#include "core/Context.h"
#include "engine/app/Application.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "ops/OPSelectNode.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ShellFixture.h" // ShotPath
#include "support/Text.h"
#include "core/Extension.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/editor/bars/UIToolBar.h"
#include "ui/editor/panels/UITip.h"
#include "ui/editor/panels/UITipManager.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/explorer/UIExplorerGroup.h"
#include "ui/explorer/UIExplorerItem.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"
#include "ui/timeline/UITimeEditor.h"
#include "ui/timeline/UITimeEditorItem.h"
#include "ui/timeline/UITimeLineTrim.h"
#include "ui/timeline/layers/UINodeContainer.h"
#include "ui/timeline/layers/UIPropNode.h"
#include "ui/timeline/layers/UIPropNodeContainer.h"

namespace QvTest {

using Quorvel::UI::UITip;
using Quorvel::UI::UITipManager;

class EditorTips : public EditorTestBase {
protected:
    // The editor with the tutorial offered afresh from here on (not yet at start-up).
    UICanvasApp* OpenForTutorial() {
        UICanvasApp* editor = Open();
        Engine::Prefs::DeleteKey(UITipManager::SkipKey);
        for (int i = 0; i < UITipManager::StepCount; ++i)
            Engine::Prefs::DeleteKey(UITipManager::StepKey + std::to_string(i));
        return editor;
    }
    static std::vector<std::string> Texts(UITipManager* m) {
        std::vector<std::string> out;
        for (UITip* t : m->Tips()) out.push_back(t->Info->Text());
        return out;
    }
    static bool Has(const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }
    void TapTips() {
        ui->Tap(Editor()->ToolBar->Owner()->FindChild("TipBtn"));
        ui->Step();
    }
    // The tips after a tap on the tips button, when that showed them.
    UITipManager* ShowTips() {
        TapTips();
        UITipManager* tips = UITipManager::Existing();
        return tips && tips->Shown() ? tips : nullptr;
    }
};

TEST_F(EditorTips, TipsButtonShowsTheLandscapeTipsReversedAndHidesThemAgain) {
    ASSERT_NE(Open(), nullptr);
    TapTips();
    UITipManager* tips = UITipManager::Existing();
    ASSERT_NE(tips, nullptr);
    ASSERT_TRUE(tips->Shown());
    EXPECT_TRUE(Editor()->ToolBar->TipsOn());
    EXPECT_TRUE(tips->GetStarted->Owner()->ActiveSelf());
    EXPECT_FALSE(tips->SkipTutorialBtn->Owner()->ActiveSelf());
    const auto texts = Texts(tips);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Add a bookmark") << "the list is shown reversed";
    EXPECT_EQ(texts.back(), "Edit the clips in time") << "the root shows no layer tips: the strip's come first";
    EXPECT_TRUE(Has(texts, "Undo"));
    EXPECT_TRUE(Has(texts, "Previous frame")) << "landscape has the frame steps";
    EXPECT_FALSE(Has(texts, "Zoom the timeline"));
    EXPECT_FALSE(Has(texts, "Hide this layer"));
    // Each tip points at its control: the undo tip's arrow starts at the undo icon.
    for (UITip* t : tips->Tips()) {
        if (t->Info->Text() != "Undo") continue;
        const glm::vec2 icon = Engine::UI::RectOf(Editor()->Status->UndoIcon->Owner())->WorldRect().Center();
        EXPECT_NEAR(t->Tip().pos.x, icon.x, 0.5f);
        EXPECT_NEAR(t->Tip().pos.y, icon.y, 0.5f);
    }
    EXPECT_EQ(tips->Tips()[1]->Arrow->color, Quorvel::UI::TipInfo::ColorOf(1));
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-tips.png")));

    TapTips();
    EXPECT_FALSE(tips->Shown());
    EXPECT_FALSE(Editor()->ToolBar->TipsOn());
}

// The node strip's tips: the clip editor's expand icon and the root's box always; the property
// list's once a layer is chosen or a layer is open in the clip editor.
TEST_F(EditorTips, TheStripsTipsShowAndThePropertiesTipFollowsTheClipEditor) {
    ASSERT_NE(Open(), nullptr);
    auto* strip = dynamic_cast<Quorvel::UI::UIPropNodeContainer*>(Quorvel::UI::UINodeContainer::Instance());
    ASSERT_NE(strip, nullptr);
    ASSERT_FALSE(strip->Expanded);
    const std::string timeline = "Edit the clips in time",
                      layers = "Your layers: tap one to select it, drag to reorder",
                      properties = "Edit the layer's properties here";
    UITipManager* tips = ShowTips();
    ASSERT_NE(tips, nullptr);
    auto texts = Texts(tips);
    EXPECT_TRUE(Has(texts, timeline));
    EXPECT_TRUE(Has(texts, layers));
    EXPECT_FALSE(Has(texts, properties)) << "the root alone, the clip editor closed";
    for (UITip* t : tips->Tips()) {
        const std::string text = t->Info->Text();
        if (text == timeline) {
            const glm::vec2 icon = Engine::UI::RectOf(strip->ExpandIcon->Owner())->WorldRect().Center();
            EXPECT_NEAR(t->Tip().pos.x, icon.x, 0.5f);
            EXPECT_NEAR(t->Tip().pos.y, icon.y, 0.5f);
            EXPECT_EQ(t->Tip().Pos, Quorvel::UI::TipInfo::EPos::Up);
            EXPECT_EQ(t->Tip().video, "edit_timeline");
        } else if (text == layers) {
            EXPECT_EQ(t->Tip().Pos, Quorvel::UI::TipInfo::EPos::Center);
            EXPECT_EQ(t->Tip().video, "manage_layers");
        }
    }
    TapTips();
    strip->OnExpand();
    ui->Step(3);
    ASSERT_TRUE(strip->Expanded);
    tips = ShowTips();
    ASSERT_NE(tips, nullptr);
    texts = Texts(tips);
    EXPECT_TRUE(Has(texts, properties)) << "the clip editor is open";
    EXPECT_TRUE(Has(texts, timeline));
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-tips-clip-editor.png")));
    TapTips();
}

// Each tip's words fit inside its box, clear of the coloured frame, in both languages.
TEST_F(EditorTips, EveryTipsWordsFitInsideItsFrame) {
    ASSERT_NE(Open(), nullptr);
    auto check = [&](const std::string& language) {
        UITipManager* tips = ShowTips();
        ASSERT_NE(tips, nullptr) << language;
        ASSERT_FALSE(tips->Tips().empty()) << language;
        EXPECT_TRUE(Has(Texts(tips), language == "English" ? "Undo" : "撤销")) << language;
        for (UITip* t : tips->Tips()) {
            // In the canvas's own units, as the text is measured.
            const float box = Engine::UI::RectOf(t->Box->Owner())->Width();
            const auto* text = Engine::UI::RectOf(t->Info->Owner());
            const std::string what = language + ": " + t->Info->Text();
            EXPECT_GE(text->Width() + 0.5f, t->Info->PreferredWidth()) << what;
            EXPECT_GE(text->OffsetMin().x, 8.0f) << what;
            EXPECT_LE(text->OffsetMax().x, -8.0f) << what;
            EXPECT_NEAR(box, text->Width() - text->OffsetMax().x + text->OffsetMin().x, 0.5f) << what;
        }
        TapTips();
    };
    check("English");
    InChinese([&] { check("Chinese"); });
}

// No tip's box covers another's, in both languages: every text can be read.
TEST_F(EditorTips, NoTipsBoxCoversAnother) {
    ASSERT_NE(Open(), nullptr);
    auto check = [&](const std::string& language) {
        UITipManager* tips = ShowTips();
        ASSERT_NE(tips, nullptr) << language;
        Engine::UI::Canvas::ForceUpdateCanvases();
        const auto shown = tips->Tips();
        EXPECT_TRUE(Has(Texts(tips), language == "English" ? "Previous frame" : "上一帧")) << language;
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const auto a = Engine::UI::RectOf(shown[i]->Box->Owner())->WorldRect();
                const auto b = Engine::UI::RectOf(shown[j]->Box->Owner())->WorldRect();
                EXPECT_FALSE(a.Overlaps(b))
                    << language << ": " << shown[i]->Info->Text() << " and " << shown[j]->Info->Text();
            }
        for (UITip* t : shown) {
            const auto box = Engine::UI::RectOf(t->Box->Owner())->WorldRect();
            EXPECT_GE(box.y, 0.0f) << t->Info->Text();
            EXPECT_LE(box.y + box.height, static_cast<float>(Engine::Application::ScreenHeight())) << t->Info->Text();
        }
        TapTips();
    };
    check("English");
    InChinese([&] { check("Chinese"); });
    // With a layer chosen its own tips join them.
    Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Group"));
    ui->Step(3);
    auto& root = Quorvel::OpenProject::Current().Root;
    ASSERT_EQ(root->ChildList->size(), 1u);
    Quorvel::Ops::OPSelectNode(root->ChildList->front()).Update();
    ui->Step(5);
    check("English");
}

// Leaving the editor (home, MINI) takes its tips away: they would point at controls no longer there.
TEST_F(EditorTips, TheTipsCloseWithTheEditor) {
    ASSERT_NE(Open(), nullptr);
    TapTips();
    UITipManager* tips = UITipManager::Existing();
    ASSERT_NE(tips, nullptr);
    ASSERT_TRUE(tips->Shown());
    Editor()->Deactivate(true);
    ui->Step();
    EXPECT_FALSE(tips->Shown());
}

// "Get started" opens the user guide; where no web page can open it closes the tips, as the tips
// button does, so it is never a button that does nothing.
TEST_F(EditorTips, GetStartedClosesTheTipsWhenNoPageCanOpen) {
    ASSERT_NE(Open(), nullptr);
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "a browser" : "no browser");
        std::vector<std::string> asked;
        Engine::Platform::SetURLOpener([&](const std::string& url) {
            asked.push_back(url);
            return opens;
        });
        UITipManager* tips = ShowTips();
        ASSERT_NE(tips, nullptr);
        ui->Tap(tips->GetStarted->Owner());
        ui->Step();
        Engine::Platform::SetURLOpener(nullptr);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find("/guide/"), std::string::npos) << asked[0];
        EXPECT_EQ(tips->Shown(), opens);
        EXPECT_EQ(Editor()->ToolBar->TipsOn(), opens);
        if (opens) TapTips();
    }
}

TEST_F(EditorTips, EachTutorialStepShowsOnceAndSkippingEndsThemAll) {
    ASSERT_NE(OpenForTutorial(), nullptr);
    UITipManager* tips = UITipManager::Instance();
    ASSERT_NE(tips, nullptr);
    tips->ShowTutorial(0);
    ui->Step();
    ASSERT_TRUE(tips->Shown());
    EXPECT_TRUE(tips->SkipTutorialBtn->Owner()->ActiveSelf());
    EXPECT_FALSE(tips->GetStarted->Owner()->ActiveSelf());
    ASSERT_EQ(tips->Tips().size(), 1u);
    EXPECT_EQ(tips->Tips()[0]->Info->Text(), "Add a layer");
    EXPECT_TRUE(tips->Tips()[0]->TapCursor->ActiveSelf());
    EXPECT_EQ(Engine::Prefs::GetInt("Tutorial0"), 1);
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-tutorial-step0.png")));

    tips->ShowTutorial(1);
    EXPECT_EQ(Engine::Prefs::GetInt("Tutorial1"), 0) << "no step starts while the overlay shows";
    ui->Tap(glm::vec2(40, 40)); // a tap beside the tips ends a tutorial step
    EXPECT_FALSE(tips->Shown());
    tips->ShowTutorial(0);
    EXPECT_FALSE(tips->Shown()) << "step 0 was shown already";

    tips->ShowTutorial(5); // its curve editor is not there: it ends at once, counted as shown
    EXPECT_FALSE(tips->Shown());
    EXPECT_EQ(Engine::Prefs::GetInt("Tutorial5"), 1);

    tips->ShowTutorial(1);
    ASSERT_TRUE(tips->Shown());
    ui->Tap(tips->SkipTutorialBtn->Owner());
    EXPECT_FALSE(tips->Shown());
    EXPECT_EQ(Engine::Prefs::GetInt(UITipManager::SkipKey, -1), 1);
    tips->ShowTutorial(2);
    EXPECT_FALSE(tips->Shown());
    EXPECT_EQ(Engine::Prefs::GetInt("Tutorial2"), 0) << "after skipping nothing is even marked";
}

// The step that points at the add button ends on the first tap; a tap on that button also opens
// the new-layer menu, while a tap elsewhere only ends the step.
TEST_F(EditorTips, ATapOnTheControlATutorialStepPointsAtAlsoWorksIt) {
    struct Case {
        const char* what;
        bool onAddButton;
        bool menuOpens;
    };
    ASSERT_NE(OpenForTutorial(), nullptr);
    UITipManager* tips = UITipManager::Instance();
    ASSERT_NE(tips, nullptr);
    for (const Case c : {Case{"the add button", true, true}, Case{"beside the tips", false, false}}) {
        SCOPED_TRACE(c.what);
        Engine::Prefs::DeleteKey("Tutorial0");
        tips->ShowTutorial(0);
        ui->Step();
        ASSERT_TRUE(tips->Shown());
        auto* tail = dynamic_cast<Quorvel::UI::UIPropNode*>(Quorvel::UI::UINodeContainer::Instance()->MyNode->Tail());
        ASSERT_NE(tail, nullptr);
        ASSERT_EQ(Editor()->NodeMenu(), nullptr);
        if (c.onAddButton) ui->Tap(tail->AddBtn->Owner());
        else ui->Tap(glm::vec2(40, 40));
        ui->Step(2);
        EXPECT_FALSE(tips->Shown());
        EXPECT_EQ(Editor()->NodeMenu() != nullptr, c.menuOpens);
        if (Editor()->NodeMenu()) Editor()->NodeMenu()->Close();
        ui->Step(2);
    }
}

TEST_F(EditorTips, ATutorialStepWaitsWhileADialogIsOpen) {
    ASSERT_NE(OpenForTutorial(), nullptr);
    UITipManager* tips = UITipManager::Instance();
    ASSERT_NE(tips, nullptr);
    Quorvel::UI::UIDlg* dlg = Quorvel::UI::UIOverlay::Instance()->Dlg;
    ASSERT_NE(dlg, nullptr);
    // The model download dialog a face prop opens as the project opens.
    dlg->ActivateAsk(false, "Face models", "Download the face models?", "_start_download", "_cancel", nullptr, nullptr);
    ui->Step();
    ASSERT_TRUE(dlg->Shown());
    tips->ShowTutorial(0);
    ui->Step();
    EXPECT_FALSE(tips->Shown()) << "no arrow over the dialog";
    EXPECT_EQ(Engine::Prefs::GetInt("Tutorial0"), 0) << "the step is still to come";
    dlg->OnCancel();
    ui->Step();
    tips->ShowTutorial(0);
    EXPECT_TRUE(tips->Shown());
}

TEST_F(EditorTips, ALayersTipsPointAtItsIconsAndItsAddPropertyRow) {
    ASSERT_NE(OpenForTutorial(), nullptr);
    Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Group"));
    ui->Step(3);
    auto& root = Quorvel::OpenProject::Current().Root;
    ASSERT_EQ(root->ChildList->size(), 1u);
    Quorvel::Ops::OPSelectNode(root->ChildList->front()).Update();
    ui->Step(5);
    UITipManager* tips = UITipManager::Instance();
    tips->ShowTutorial(1);
    ui->Step();
    const auto steps = Texts(tips);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], "Add an effect or property");
    EXPECT_TRUE(tips->Tips()[0]->TapCursor->ActiveSelf());
    EXPECT_EQ(steps[1], "Play the preview");
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-tutorial-step1.png")));
    tips->OnHideAll();

    TapTips();
    const auto help = Texts(tips);
    for (const char* t : {"Hide this layer", "Show only this layer", "More layer actions", "Rename this layer",
                          "Add an effect or property", "Edit the layer's properties here"})
        EXPECT_TRUE(Has(help, t)) << t;
}

// The first-run step that points at the "+" of the prop list keeps pointing at it when the rows
// above it change (a row opened or closed moves the button).
TEST_F(EditorTips, TheAddPropertyStepFollowsTheButtonWhenTheRowsChange) {
    ASSERT_NE(OpenForTutorial(), nullptr);
    Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Group"));
    ui->Step(3);
    auto& root = Quorvel::OpenProject::Current().Root;
    Quorvel::Ops::OPSelectNode(root->ChildList->front()).Update();
    ui->Step(5);
    UITipManager* tips = UITipManager::Instance();
    tips->ShowTutorial(1);
    ui->Step();
    auto* panel = Quorvel::UI::UIPropContainer::Instance();
    auto button = [panel]() -> Engine::SceneObject* {
        for (Quorvel::UI::UIPropItem* row : panel->PropList->Rows())
            if (row->Type() == Quorvel::UI::UIPropItem::EType::AddBtn) return row->AddBtn;
        return nullptr;
    };
    auto tip = [tips]() -> UITip* {
        for (UITip* t : tips->Tips())
            if (t->Info->Text() == "Add an effect or property") return t;
        return nullptr;
    };
    ASSERT_NE(button(), nullptr);
    ASSERT_NE(tip(), nullptr);
    const glm::vec2 before = Engine::UI::RectOf(button())->WorldRect().Center();
    EXPECT_LT(glm::distance(tip()->Tip().pos, before), 1.0f);
    // The first row opens (or closes): the button moves.
    Quorvel::UI::UIPropItem* first = panel->PropList->Rows().front();
    first->OnExpand(!first->Expanded());
    ui->Step(4);
    const glm::vec2 after = Engine::UI::RectOf(button())->WorldRect().Center();
    ASSERT_GT(glm::distance(after, before), 10.0f) << "the rows changed";
    ASSERT_NE(tip(), nullptr);
    EXPECT_LT(glm::distance(tip()->Tip().pos, after), 1.0f) << "the step points at the button where it is now";
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-tutorial-step1-moved.png")));
}

TEST_F(EditorTips, TheEditorOffersTheFirstStepOnceItsCoverLifts) {
    offerTutorial = true;
    ASSERT_NE(Open(), nullptr);
    UITipManager* tips = UITipManager::Existing();
    ASSERT_NE(tips, nullptr);
    ASSERT_TRUE(tips->Shown());
    EXPECT_TRUE(tips->SkipTutorialBtn->Owner()->ActiveSelf());
    ASSERT_EQ(Texts(tips), std::vector<std::string>{"Add a layer"});
    EXPECT_EQ(Engine::Prefs::GetInt("Tutorial0"), 1);
    // It points at the one add button: the one that ends the root's box in the node strip.
    auto* strip = Quorvel::UI::UINodeContainer::Instance();
    ASSERT_NE(strip, nullptr);
    auto* tail = dynamic_cast<Quorvel::UI::UIPropNode*>(strip->MyNode->Tail());
    ASSERT_NE(tail, nullptr);
    const glm::vec2 add = Engine::UI::RectOf(tail->AddBtn->Owner())->WorldRect().Center();
    EXPECT_NEAR(tips->Tips()[0]->Tip().pos.x, add.x, 0.5f);
    EXPECT_NEAR(tips->Tips()[0]->Tip().pos.y, add.y, 0.5f);
    EXPECT_EQ(Find("EditorCanvas/LandscapeRight/Node/AddNode"), nullptr);
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-tutorial-start.png")));
    // Opening the editor again closes the overlay and does not offer the step twice.
    Editor()->Activate(true);
    ui->Step(30);
    EXPECT_FALSE(tips->Shown());
}

TEST_F(EditorTips, TheClipEditorOffersItsStepTenFramesAfterItOpens) {
    ASSERT_NE(OpenForTutorial(), nullptr);
    ui->Tap(Find("EditorCanvas/LandscapeRight/Node/ExpandBtn"));
    ui->Step(3);
    ASSERT_TRUE(Quorvel::OpenProject::Current().Context->TimeEditorOpened);
    UITipManager* tips = UITipManager::Instance();
    EXPECT_FALSE(tips->Shown()) << "not at once";
    ui->Step(10);
    ASSERT_TRUE(tips->Shown());
    EXPECT_EQ(Texts(tips), std::vector<std::string>{"Edit the clips in time"});
    EXPECT_EQ(Engine::Prefs::GetInt("Tutorial3"), 1);
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-tutorial-step3.png")));
}

} // namespace QvTest

namespace QvTest {

// The steps the editor asks for as the person works, each at its control and in words: the first
// layer selected, the second, the add-property browser, a new prop, a clip chosen in the clip editor.
TEST_F(EditorTips, TheStepsOfTheFirstEditsShowAsThePersonWorks) {
    ASSERT_NE(OpenForTutorial(), nullptr);
    UITipManager* tips = UITipManager::Instance();
    ASSERT_NE(tips, nullptr);
    auto& project = Quorvel::OpenProject::Current();
    const auto addLayer = [&] {
        project.Context->AddForGroup = project.Root;
        Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Fill"));
        ui->Step(6);
    };
    // The step's tips once it shows; the step then ends as a tap beside it ends it.
    const auto shown = [&](int step) {
        std::vector<std::string> texts;
        if (tips->Shown()) texts = Texts(tips);
        EXPECT_EQ(Engine::Prefs::GetInt(UITipManager::StepKey + std::to_string(step)), 1) << step;
        for (UITip* t : tips->Tips()) EXPECT_NE(t->Info->Text().rfind('_', 0), 0u) << "in words: " << t->Info->Text();
        tips->OnHideAll();
        ui->Step();
        return texts;
    };

    addLayer();
    EXPECT_EQ(shown(1), (std::vector<std::string>{"Add an effect or property", "Play the preview"}));
    addLayer();
    const auto second = shown(4);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], Quorvel::Extension::LocString("_manage_layers"));
    ASSERT_EQ(tips->Tips().size(), 1u);
    auto* box = Quorvel::UI::UINodeContainer::Instance()->MyNode->Owner();
    EXPECT_LT(glm::distance(tips->Tips()[0]->Tip().pos, Engine::UI::RectOf(box)->WorldRect().Center()), 0.5f)
        << "at the root's box";

    // A clip chosen in the clip editor: the tip stands at its left trim handle.
    Quorvel::Ops::OPSelectNode(project.Root).Update();
    ui->Step(3);
    ui->Tap(Find("EditorCanvas/LandscapeRight/Node/ExpandBtn"));
    ui->Step(14);
    EXPECT_EQ(shown(3), std::vector<std::string>{"Edit the clips in time"});
    auto* clips = Quorvel::UI::UITimeEditor::Instance();
    ASSERT_NE(clips, nullptr);
    Quorvel::UI::UITimeEditorItem* clip = nullptr;
    for (auto* row : clips->ItemList())
        if (auto* c = dynamic_cast<Quorvel::UI::UITimeEditorItem*>(row); c && !c->Selected) clip = c;
    ASSERT_NE(clip, nullptr) << clips->ItemList().size() << " rows";
    ui->Tap(Engine::UI::RectOf(clip->Owner())->WorldRect().Center());
    ui->Step(4);
    ASSERT_TRUE(clip->TrimLeft->Owner()->ActiveInHierarchy());
    ASSERT_TRUE(tips->Shown());
    ASSERT_EQ(tips->Tips().size(), 1u);
    EXPECT_LT(glm::distance(tips->Tips()[0]->Tip().pos,
                            Engine::UI::RectOf(clip->TrimLeft->Owner())->WorldRect().Center()),
              0.5f);
    EXPECT_EQ(shown(8), std::vector<std::string>{Quorvel::Extension::LocString("_trim_to_current_time_indicator")});

    // The add-property browser, then the prop added from it.
    Quorvel::Ops::OPSelectNode(project.Root->ChildList->front()).Update();
    ui->Step(4);
    Quorvel::UI::UIPropItem* addRow = nullptr;
    for (auto* row : Quorvel::UI::UIPropContainer::Instance()->PropList->Rows())
        if (row->Type() == Quorvel::UI::UIPropItem::EType::AddBtn) addRow = row;
    ASSERT_NE(addRow, nullptr);
    ui->Tap(addRow->AddBtn);
    ui->Step(4);
    ASSERT_NE(project.Context->CurExplorer, nullptr);
    // It points at the effects' entry of the browser.
    Engine::SceneObject* effects = nullptr;
    for (auto* e : project.Context->CurExplorer->NavigationGroup->ItemList())
        if (auto* item = dynamic_cast<Quorvel::UI::UIExplorerItem*>(e); item && item->Data()->Name == "_Effect")
            effects = item->Owner();
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(tips->Tips().size(), 1u);
    EXPECT_LT(glm::distance(tips->Tips()[0]->Tip().pos, Engine::UI::RectOf(effects)->WorldRect().Center()), 0.5f);
    EXPECT_EQ(shown(7), std::vector<std::string>{"Effects are here"});
    project.Context->CurExplorer->Close();
    addRow->OnCreateProp("_NewProp/_ColorCorrection/_BasicCorrection");
    ui->Step(6);
    EXPECT_EQ(shown(10), std::vector<std::string>{"Edit the new effect's parameters"});
}

} // namespace QvTest

namespace QvTest {

// A shape's long prop list puts its add-property row below the panel's edge: the first layer's
// step points only at what shows, never past the panel.
TEST_F(EditorTips, AStepPointsOnlyAtAControlInView) {
    ASSERT_NE(OpenForTutorial(), nullptr);
    UITipManager* tips = UITipManager::Instance();
    auto& project = Quorvel::OpenProject::Current();
    project.Context->AddForGroup = project.Root;
    Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Shape/_Shape"));
    ui->Step(6);
    ASSERT_TRUE(tips->Shown());
    const auto texts = Texts(tips);
    EXPECT_TRUE(Has(texts, "Play the preview"));
    const Engine::UI::UiRect panel = Engine::UI::RectOf(Quorvel::UI::UIPropContainer::Instance()->Owner())->WorldRect();
    for (UITip* t : tips->Tips())
        if (t->Info->Text() == "Add an effect or property") {
            EXPECT_TRUE(panel.Contains(t->Tip().pos + glm::vec2(0.0f, 20.0f))) << "at a row the panel shows";
        }
}

} // namespace QvTest
