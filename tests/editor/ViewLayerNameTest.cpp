// A layer whose view arrives after it was added takes the view's name, and the editor shows that
// name at once.
#include "StatusBarFixture.h"

#include "engine/ui/Label.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "support/Text.h"
#include "ui/timeline/layers/UINodeContainer.h"
#include "ui/timeline/layers/UIPropNode.h"

namespace QvTest {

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
