// A layer whose view arrives after it was added takes the view's name, and the editor shows that
// name at once.
#include "StatusBarFixture.h"

#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "model/params/PText.h"
#include "ops/DataUpdater.h"
#include "ops/OPManager.h"
#include "props/text/DataText2.h"
#include "ops/OPNewNode.h"
#include "support/Text.h"
#include "ui/timeline/layers/UINodeContainer.h"
#include "ui/timeline/layers/UIPropNode.h"

namespace QvTest {

// Adds layers through the operation queue and checks that the names shown for them keep up with
// the model. A queued layer appears some frames later, so each test steps until the layer count
// rises, with a limit of 120 frames, and then a fixed number more for the view to arrive. The
// label is then read from the layer's box in the strip, and for the model also from the status
// bar. The text test goes on to edit and undo the text and to compare the label's clip with its
// box.
TEST_F(StatusBar, AModelFromTheAssetStoreIsShownUnderItsOwnName) {
    UseEnglishStrings();
    ASSERT_NE(Open(), nullptr);
    const size_t before = Layers();
    Quorvel::Ops::OPManager::Main().Enqueue(
        std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_3D/_AssetStore/_Model/_Lighting"));
    for (int i = 0; i < 120 && Layers() == before; ++i) ui->Step();
    ASSERT_EQ(Layers(), before + 1);
    ui->Step(30);
    auto layer = Quorvel::OpenProject::Current().Root->ChildList->back();
    // The name matches the last part of the path above without its underscore.
    EXPECT_EQ(layer->Name, "Lighting");
    ASSERT_NE(Status()->Name, nullptr);
    EXPECT_EQ(Status()->Name->Text(), layer->Name) << "the status bar names the layer as it is now";
    auto* strip = Quorvel::UI::UINodeContainer::Instance();
    ASSERT_NE(strip, nullptr);
    Quorvel::UI::UIPropNode* box = strip->FindByNode(layer.get());
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->Text, nullptr);
    EXPECT_EQ(box->Text->Text(), layer->Name) << "and so does its box in the layer strip";
}

} // namespace QvTest

namespace QvTest {

// A text layer's box shows the text typed into it, undone with the edit, and a long text stays
// inside the box.
TEST_F(StatusBar, ATextLayersBoxFollowsItsTextAndEndsAtTheBoxEdge) {
    UseEnglishStrings();
    ASSERT_NE(Open(), nullptr);
    const size_t before = Layers();
    auto& ops = Quorvel::Ops::OPManager::Main();
    ops.Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Text2"));
    for (int i = 0; i < 120 && Layers() == before; ++i) ui->Step();
    ASSERT_EQ(Layers(), before + 1);
    ui->Step(10);
    auto layer = Quorvel::OpenProject::Current().Root->ChildList->back();
    auto data = layer->GetProp<Quorvel::Data::DataText2>();
    ASSERT_NE(data, nullptr);
    auto text = data->Get<Quorvel::Data::PText>("_text");
    ASSERT_NE(text, nullptr);
    // Kept as a copy, so both undos can be checked against the text the layer started with.
    const std::string first = text->Text;
    auto* strip = Quorvel::UI::UINodeContainer::Instance();
    ASSERT_NE(strip, nullptr);
    // The box is looked up on every call, so a box rebuilt by an edit is still found, and a
    // missing one gives a readable mismatch instead of a crash.
    auto label = [&] {
        Quorvel::UI::UIPropNode* box = strip->FindByNode(layer.get());
        return box && box->Text ? box->Text->Text() : std::string("(no box)");
    };
    EXPECT_EQ(label(), first);

    const std::string typed = "A much longer line than any layer box is wide";
    // The change runs inside the updater, which records it as a step; that is what lets ops.Undo()
    // take it back.
    Quorvel::Ops::DataUpdater::Main().UpdateParamImmediately(text, [&] {
        text->Text = typed;
        text->Set(1, true);
    });
    ui->Step(5);
    EXPECT_EQ(label(), typed) << "the box shows the text as typed";
    ops.Undo();
    ui->Step(5);
    EXPECT_EQ(label(), first) << "and the text again after the undo";
    Quorvel::Ops::DataUpdater::Main().UpdateParamImmediately(text, [&] {
        text->Text = "Two\nlines";
        text->Set(1, true);
    });
    ui->Step(5);
    EXPECT_EQ(label(), "Two lines") << "a text of several lines is labelled on one line";
    // Puts the starting text back, so each edit here is undone by its own step.
    ops.Undo();
    ui->Step(5);

    Quorvel::UI::UIPropNode* box = strip->FindByNode(layer.get());
    ASSERT_NE(box, nullptr);
    Engine::UI::UiRect clip;
    // The clip is what keeps a long text inside, so its edge is compared, not the width of the
    // text; half a unit allows for rounding.
    ASSERT_TRUE(box->Text->ClipRect(clip)) << "the label is clipped";
    const Engine::UI::UiRect boxRect = Engine::UI::RectOf(box->Owner())->WorldRect();
    EXPECT_LE(clip.x + clip.width, boxRect.x + boxRect.width + 0.5f) << "at the box's right edge";
}

} // namespace QvTest
