// The shape-path row's copy button: the path goes to the clipboard and a toast says so.
#include "PanelFixture.h"

#include "core/Extension.h"
#include "model/nodes/DataMoveAlongPath.h"
#include "model/params/PPath.h"
#include "ui/props/UIParamItemShapePath.h"
#include "ui/kit/UIInfo.h"
#include "ui/kit/UIOverlay.h"

using namespace QvTest;

namespace {

TEST_F(PanelTest, CopyingAPathShowsTheCopiedToastForTwoSecondsAndFillsTheClipboard) {
    auto layer = Layer();
    auto prop = std::make_shared<Quorvel::Data::DataMoveAlongPath>(layer.get());
    layer->Props->push_back(prop);
    // Called by hand because the prop was pushed straight into the list.
    prop->OnFixRef(layer.get());
    Select(layer);
    UIPropItem* row = RowOf(prop);
    ASSERT_NE(row, nullptr);
    ui->Tap(HeaderPoint(row));
    Settle();
    ASSERT_TRUE(row->Expanded());
    auto* pathRow = dynamic_cast<Quorvel::UI::UIParamItemShapePath*>(ParamRow(row, "_shape_path"));
    ASSERT_NE(pathRow, nullptr);
    auto& context = *Quorvel::OpenProject::Current().Context;
    // The slot must start empty, so that the path found in it later can only come from the tap.
    ASSERT_EQ(context.ClippedPath, nullptr);

    ui->Tap(pathRow->CopyText->Owner());
    Settle();
    Quorvel::UI::UIInfo* toast = Quorvel::UI::UIOverlay::Instance()->Info;
    ASSERT_TRUE(toast->Shown()) << "shown on a desktop too";
    EXPECT_EQ(toast->Text->Text(), Quorvel::Extension::LocString("_path_copied"));
    // The check above would also pass if the lookup handed back the bare key; this one rules that
    // out.
    EXPECT_NE(toast->Text->Text(), "_path_copied") << "localised";
    // Compares addresses: the clipboard holds the row's own parameter, not a copy.
    EXPECT_EQ(static_cast<Quorvel::Data::BaseParam*>(context.ClippedPath.get()), pathRow->Param.get());
    // The two checks bracket the two seconds: still shown after 1.5, gone after 2.5.
    ui->Advance(1.5);
    EXPECT_TRUE(toast->Shown());
    ui->Advance(1.0);
    EXPECT_FALSE(toast->Shown());
}

} // namespace
