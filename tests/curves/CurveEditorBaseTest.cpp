#include "CurvesFixture.h"

#include "ui/curves/UICurveEditorSimple.h"

using namespace QvTest;
using Quorvel::EUIState;

namespace {

class CurveEditorBaseTest : public CurvesTest {
protected:
    Quorvel::UI::UICurveEditorBase* Base() { return panel->_CurveEditorSimple; }
    std::shared_ptr<PKeyFrame> K(int i, int channel = 0) { return position->Params[channel]->KeyFrames.at(i); }
};

TEST_F(CurveEditorBaseTest, CurrentSegmentFollowsThePlayHead) {
    KeyPosition(0.2f, {0.1f, 0.1f});
    KeyPosition(0.5f, {0.5f, 0.5f});
    KeyPosition(0.8f, {0.2f, 0.2f});
    Open(EUIState::Curve);
    struct Case {
        float head;
        int cur; // -1: no segment
    } cases[] = {{0.1f, -1}, {0.1995f, 0}, {0.3f, 0}, {0.5f, 0}, {0.6f, 1}, {0.8f, 1}, {0.9f, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        layer->SetLocalTimeP(c.head);
        Base()->GetCurrentKeys(false);
        if (c.cur < 0) {
            EXPECT_EQ(Base()->Cur(), nullptr);
            EXPECT_EQ(Base()->NextKey(), nullptr);
        } else {
            EXPECT_EQ(Base()->Cur(), K(c.cur));
            EXPECT_EQ(Base()->NextKey(), K(c.cur + 1));
        }
    }
    layer->SetLocalTimeP(0.3f);
    EXPECT_TRUE(Base()->GetCurrentKeys(false));
    EXPECT_FALSE(Base()->GetCurrentKeys(false)) << "the same segment again";
}

TEST_F(CurveEditorBaseTest, PasteScalesTheCopiedShapeToTheTarget) {
    KeyPosition(0.0f, {0.2f, 0.2f});
    KeyPosition(0.2f, {0.6f, 0.6f}); // copied: rising by 0.4 over 0.2
    KeyPosition(0.6f, {0.4f, 0.4f}); // target: falling by 0.2 over 0.4
    KeyPosition(0.6001f, {0.4f, 0.4f});
    Open(EUIState::Curve);
    K(0)->Handle = PKeyFrame::EHandle::Bezier;
    K(0)->CP1 = {0.1f, 0.2f};
    K(1)->CP0 = {-0.05f, -0.1f};
    Ctx().ClippedCurveCur = K(0);
    Ctx().ClippedCurveNext = K(1);
    Base()->PasteCurve(K(1), K(2));
    EXPECT_EQ(K(1)->Handle, PKeyFrame::EHandle::Bezier);
    EXPECT_NEAR(K(1)->CP1.x, 0.2f, 1e-6f) << "twice as long: twice the tangent time";
    EXPECT_NEAR(K(1)->CP1.y, -0.1f, 1e-6f) << "falling instead of rising: heights turned over";
    EXPECT_NEAR(K(2)->CP0.x, -0.1f, 1e-6f);
    EXPECT_NEAR(K(2)->CP0.y, 0.05f, 1e-6f);

    // A target narrower than 0.001 keeps the copied tangent times.
    Base()->PasteCurve(K(2), K(3));
    EXPECT_NEAR(K(2)->CP1.x, 0.1f, 1e-6f);
    // The linked vector's other channel takes the same shape.
    Base()->SynGroupKeys(K(1), K(2));
    EXPECT_NEAR(K(1, 1)->CP1.y, -0.1f, 1e-6f);
    EXPECT_EQ(K(1, 1)->Handle, PKeyFrame::EHandle::Bezier);
}

TEST_F(CurveEditorBaseTest, PasteFromKeysDeletedMeanwhileStillWorks) {
    KeyPosition(0.0f, {0.2f, 0.2f});
    KeyPosition(0.5f, {0.6f, 0.6f});
    KeyPosition(1.0f, {0.2f, 0.2f});
    Open(EUIState::Curve);
    K(0)->Handle = PKeyFrame::EHandle::Interpolation;
    K(0)->Interpolation = Quorvel::EInterpolation::Back;
    Ctx().ClippedCurveCur = K(0);
    Ctx().ClippedCurveNext = K(1);
    for (auto& c : position->Params) c->KeyFrames.erase(c->KeyFrames.begin()); // the copied keys go
    Base()->PasteCurve(K(0), K(1));
    EXPECT_EQ(K(0)->Handle, PKeyFrame::EHandle::Interpolation);
    EXPECT_EQ(K(0)->Interpolation, Quorvel::EInterpolation::Back);
}

} // namespace
