// The hint row at the top of a prop's rows: the property panel's rows and the time
// displacement's own refresh share the one information and warning row.
#include "PanelFixture.h"

#include "core/Extension.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "model/nodes/draw/DataTimeDisplacement.h"
#include "ui/props/UIWarningBox.h"

using namespace QvTest;
using Quorvel::UI::UIWarningBox;

namespace {

class HintRowTest : public PanelTest {};

// The box pointer is taken once and read after each edit, so the test holds only while the panel
// keeps the same hint row and switches its type, text, height and icon colour in place.
TEST_F(HintRowTest, TimeDisplacementTurnsItsHintIntoAWarningPastOneSecond) {
    auto layer = Layer();
    auto effect = std::make_shared<Quorvel::Data::DataTimeDisplacement>(layer.get());
    layer->Props->push_back(effect);
    effect->OnFixRef(layer.get());
    // Selecting the newly pushed prop leaves its row expanded, which the checks below need, since
    // the hint is looked up among that row's parameter rows.
    UIPropItem* row = SelectWithLastProp(layer);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->Expanded());
    ASSERT_FALSE(row->uiParams_.empty());
    auto* box = dynamic_cast<UIWarningBox*>(row->uiParams_.front());
    ASSERT_NE(box, nullptr) << "the first row is the hint";
    EXPECT_EQ(box->GetType(), UIWarningBox::Type::Info);
    EXPECT_EQ(box->Info->Text(), Quorvel::Extension::LocString("_time_effects_tips"));

    // 1.2 is past the one-second limit and 0.5 further down is under it, so the pair crosses the
    // limit in both directions.
    auto max = effect->GetParam("_max_displacement_time");
    max->Set(1.2f, true);
    Settle();
    EXPECT_EQ(box->GetType(), UIWarningBox::Type::Warning);
    EXPECT_EQ(box->Info->Text(), Quorvel::Extension::LocString("_time_displacement_warn"));
    EXPECT_FLOAT_EQ(box->GetHeight(), 80.0f);
    EXPECT_EQ(box->Icon->color, glm::vec4(1.0f, 0.92156863f, 0.015686275f, 1.0f));
    if (QvTest::SharedGfx()) {
        EXPECT_TRUE(ui->SavePng(ShotPath("panel-hint-row-warning.png")));
    }

    max->Set(0.5f, true);
    Settle();
    EXPECT_EQ(box->GetType(), UIWarningBox::Type::Info);
    EXPECT_EQ(box->Info->Text(), Quorvel::Extension::LocString("_time_effects_tips"));
    // The height is checked both ways because the two states differ, 80 for the warning and 100
    // for the hint, so a switch that changed only the text would fail here.
    EXPECT_FLOAT_EQ(box->GetHeight(), 100.0f);
    EXPECT_EQ(box->Icon->color, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
}

} // namespace
