// The tracking icon of a prop row: shown while the row's prop (the layer transform's applied
// track, or the inner mask in use) holds motion; a tap clears that record.
#include "PanelFixture.h"
#include "support/Gpu.h"

#include "model/nodes/DataTransform.h"
#include "model/tracking/DataMotion.h"
#include "model/tracking/DataTracking.h"
#include "props/colour/DataColorGrading.h"
#include "props/shapes/DataInnerMask.h"
#include "ui/kit/UIIcon.h"

using namespace QvTest;
using Quorvel::Data::DataMotion;
using Quorvel::Data::DataTracking;
using Quorvel::Data::EMotionType;

namespace {

// A record with a single translation, the least that makes it count as not empty.
std::shared_ptr<DataTracking> OneMotion() {
    auto r = std::make_shared<DataTracking>();
    r->Add(std::make_shared<DataMotion>(EMotionType::Translation));
    return r;
}

class TrackingRowTest : public PanelTest {
protected:
    // Refreshes the icon before reading it, because the tests change the tracking data and the
    // mask switch directly. A missing row or icon also gives false.
    bool IconShown(const std::shared_ptr<Quorvel::Data::NData>& prop) {
        UIPropItem* row = RowOf(prop);
        if (!row || !row->TrackingIcon) return false;
        row->RefreshTrackingIcon();
        return row->TrackingIcon->Owner()->ActiveSelf();
    }
};

} // namespace

TEST_F(TrackingRowTest, TheIconStandsForTheTransformsTrackOrTheMaskInUseAndATapClearsIt) {
    auto layer = Layer();
    auto grading = std::make_shared<Quorvel::Data::DataColorGrading>(layer.get());
    auto mask = std::make_shared<Quorvel::Data::DataInnerMask>(layer.get(),
                                                               std::vector<glm::vec2>{{0, 0}, {1, 0}, {1, 1}});
    grading->Mask = mask;
    layer->Props->push_back(grading);
    Select(layer);
    auto transform = layer->Transform();
    EXPECT_FALSE(IconShown(transform)) << "no track applied";
    EXPECT_FALSE(IconShown(grading)) << "a mask without motion";

    // Both records are filled, so from here on only UseMask decides whether the grading row shows
    // its icon.
    transform->TrackingData = OneMotion();
    mask->TrackingData = OneMotion();
    struct Case {
        bool useMask;
        bool gradingIcon;
    };
    // With the mask switched off the grading icon goes although the mask still holds its motion;
    // the transform's icon must stay in both cases.
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        grading->UseMask = c.useMask;
        EXPECT_TRUE(IconShown(transform));
        EXPECT_EQ(IconShown(grading), c.gradingIcon) << "mask in use: " << c.useMask;
    }

    grading->UseMask = true;
    // Called for its refresh alone: the loop ended with the mask off, and the icon must be visible
    // again for the picture and the later tap.
    IconShown(grading);
    Settle();
    if (QvTest::SharedGfx()) {
        EXPECT_TRUE(ui->SavePng(ShotPath("tracking_rows.png")));
    }

    // Tapping the transform's icon clears its record and hides the icon; the mask keeps its own.
    ui->Tap(RowOf(transform)->TrackingIcon->Owner());
    Settle();
    EXPECT_TRUE(transform->TrackingData->Empty());
    EXPECT_FALSE(IconShown(transform));
    // Shows that the tap reached one record only, before the second tap clears the mask's.
    EXPECT_FALSE(mask->TrackingData->Empty());
    ASSERT_TRUE(IconShown(grading));
    ui->Tap(RowOf(grading)->TrackingIcon->Owner());
    Settle();
    // The record object stays and is emptied, so it can still be asked through the mask.
    EXPECT_TRUE(mask->TrackingData->Empty());
    EXPECT_FALSE(IconShown(grading));
}
