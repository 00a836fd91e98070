// The face-reshape panel: the point groups on the schematic face, one at a time; a point dragged
// (one undo step) bends the flow picture the layer's media is drawn through.
#include "support/ImageAsset.h"
#include "ColourPanelFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "media/QVAssetImage.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "ui/kit/UITag.h"
#include "ui/vision/FaceDIYContour.h"
#include "ui/vision/FaceDIYEditor.h"
#include "ui/vision/FaceDIYHandler.h"
#include "vision/StandInModels.h"
#include "vision/face/DataFaceDIY.h"

using namespace QvTest;
using Quorvel::Data::DataFaceDIY;
using Quorvel::Data::PVector3;
using Quorvel::UI::FaceDIYContour;
using Quorvel::UI::FaceDIYEditor;
using Quorvel::UI::FaceDIYHandler;

namespace {

class FacePanelTest : public ColourPanelTest {
protected:
    void SetUp() override {
        ColourPanelTest::SetUp();
        FaceDIYEditor::RegisterTemplate();
        // The face pipeline's stand-in models, so that no download is asked for.
        ASSERT_FALSE(QvTest::AppAssets().empty());
    }
    // A 256 x 256 picture with a bright square for a face, its landmarks fed in as if the pipeline
    // had found them on a face around the square's centre.
    FaceDIYEditor* OpenFace() {
        auto image = QvTest::ImageAsset(
            256, 256,
            [](int x, int y) {
                const std::uint8_t v = (x >= 64 && x < 192 && y >= 64 && y < 192) ? 220 : 30;
                return glm::u8vec4(v, v, v, 255);
            },
            false);
        layer = Node::New<Quorvel::Logic::NodeMediaImage>(image);
        layer->Name = "Face";
        root->AddChild(layer);
        face = std::make_shared<DataFaceDIY>(layer.get());
        face->FaceRefined.resize(DataFaceDIY::VertexCount);
        for (int i = 0; i < DataFaceDIY::VertexCount; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / DataFaceDIY::VertexCount;
            face->FaceRefined[static_cast<size_t>(i)] = glm::vec4(0.5f + 0.2f * std::cos(a), 0.5f + 0.2f * std::sin(a),
                                                                  0, 1);
        }
        face->ValidFace = true;
        layer->Props->push_back(face);
        row = SelectWithLastProp(layer);
        if (!row) return nullptr;
        row->SetExpanded(true);
        Settle(kDelays);
        return Panel<FaceDIYEditor>();
    }
    bool FlowNeutral() {
        face->Deform();
        const auto& t = face->FlowPicture().Texels();
        for (size_t i = 0; i < t.size(); i += 4)
            if (t[i] != 128 || t[i + 1] != 128) return false;
        return true;
    }
    glm::vec3 Point(const char* list, int i) const { return face->GetContourPoint(list, i)->EvalVec3(); }

    std::shared_ptr<DataFaceDIY> face;
};

TEST_F(FacePanelTest, TheSliderMapsItsValueToTheBrushSize) {
    struct Case {
        float t, z;
    };
    for (const Case c : {Case{0.5f, 1.0f}, Case{1.0f, 3.0f}, Case{0.25f, 0.5f}, Case{0.0f, 0.0f}, Case{0.75f, 2.0f}}) {
        EXPECT_FLOAT_EQ(FaceDIYHandler::SizeOf(c.t), c.z) << c.t;
        EXPECT_FLOAT_EQ(FaceDIYHandler::SliderOf(c.z), c.t) << c.z;
    }
}

TEST_F(FacePanelTest, ADraggedPointGroupChangesTheReshapedPictureInOneUndoStep) {
    FaceDIYEditor* e = OpenFace();
    ASSERT_NE(e, nullptr) << "the prop row embeds the face-reshape panel";
    EXPECT_EQ(e->LastTag(), "_Face");
    FaceDIYContour* outline = e->Shown();
    ASSERT_EQ(outline, e->FaceContour);
    ASSERT_EQ(outline->Handlers.size(), 7u);
    EXPECT_FALSE(e->EyeContour->Owner()->ActiveSelf());
    EXPECT_TRUE(FlowNeutral()) << "at rest nothing moves";

    // The chin a twentieth of the face's height down: half its reach.
    FaceDIYHandler* chin = outline->Handlers[3];
    const glm::vec2 from = ScreenOf(chin->Owner());
    const float h = outline->LandMarkRect->WorldRect().height;
    EXPECT_NEAR(glm::distance(from, outline->ToScreen(chin->OriPos)), 0.0f, 1.0f);
    const size_t undos = UndoCount();
    ui->Drag(from, from - glm::vec2(0, 0.05f * h));
    RunOps();
    Settle(kDelays);
    EXPECT_EQ(UndoCount(), undos + 1);
    EXPECT_NEAR(Point("_face_contour", 3).y, -0.5f, 0.03f);
    EXPECT_NEAR(Point("_face_contour", 3).x, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Point("_face_contour", 3).z, 1.0f) << "the brush size stays";
    EXPECT_FALSE(FlowNeutral()) << "the reshaped picture follows the chin";
    e = Panel<FaceDIYEditor>();
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(glm::distance(ScreenOf(e->FaceContour->Handlers[3]->Owner()),
                              e->FaceContour->ToScreen(chin->OriPos + glm::vec2(0, -0.05f))),
                0.0f, 2.0f);
    if (gpu) {
        EXPECT_TRUE(ui->SavePng(ShotPath("face-reshape-panel.png")));
    }

    // Beyond a tenth of the face the offset holds at its end.
    chin = e->FaceContour->Handlers[3];
    ui->Drag(ScreenOf(chin->Owner()), ScreenOf(chin->Owner()) + glm::vec2(0.5f * h, -0.5f * h));
    RunOps();
    Settle(kDelays);
    EXPECT_NEAR(Point("_face_contour", 3).x, 1.0f, 1e-4f);
    EXPECT_NEAR(Point("_face_contour", 3).y, -1.0f, 1e-4f);

    Undo();
    Undo();
    EXPECT_EQ(Point("_face_contour", 3), glm::vec3(0, 0, 1));
    EXPECT_TRUE(FlowNeutral());
}

TEST_F(FacePanelTest, TagsShowOneGroupAndADoubleTapPutsAPointBack) {
    FaceDIYEditor* e = OpenFace();
    ASSERT_NE(e, nullptr);
    ui->Tap(e->TagContainer->OriItemList()[1]->Owner());
    Settle(kDelays);
    ASSERT_EQ(e->Shown(), e->EyeContour);
    EXPECT_EQ(e->EyeContour->Handlers.size(), 8u);
    FaceDIYHandler* eye = e->EyeContour->Handlers[1];
    ui->Drag(ScreenOf(eye->Owner()), ScreenOf(eye->Owner()) + glm::vec2(0, 12));
    RunOps();
    Settle(kDelays);
    ASSERT_GT(Point("_eye_contour", 1).y, 0.1f);
    e = Panel<FaceDIYEditor>();
    EXPECT_EQ(e->Shown(), e->EyeContour) << "the panel shown again keeps the group";
    eye = e->EyeContour->Handlers[1];
    // Two releases 0.4 s apart without a drag: the point goes back to rest, outside any edit.
    const size_t undos = UndoCount();
    ui->DoubleTap(eye->Owner(), 0.4);
    Settle();
    EXPECT_EQ(Point("_eye_contour", 1), glm::vec3(0, 0, 1));
    EXPECT_EQ(UndoCount(), undos);

    // The brush-size slider of the selected point.
    ui->Tap(eye->Owner());
    Settle();
    ASSERT_TRUE(e->EyeContour->RadiusSlider->Owner()->ActiveSelf());
    e->EyeContour->RadiusSlider->Slider->SetValue(1.0f);
    EXPECT_FLOAT_EQ(Point("_eye_contour", 1).z, 3.0f);

    // The switch-off button.
    EXPECT_FALSE(face->Hided);
    e->OnClickHide();
    EXPECT_TRUE(face->Hided);
    EXPECT_TRUE(e->HideClose->Owner()->ActiveSelf());
}

} // namespace

#include "core/Context.h"
#include "mini/MINIHooks.h"
#include "model/OpenProject.h"

namespace {

// Choosing another face in MINI mode brings the MINI preview's play indicator back to the layer's
// time; in the editor it leaves the MINI preview alone.
TEST_F(FacePanelTest, ChoosingAnotherFaceInMINIMovesThePreviewsPlayIndicator) {
    FaceDIYEditor* e = OpenFace();
    ASSERT_NE(e, nullptr);
    ASSERT_GE(e->FaceRects.size(), 2u);
    auto& hooks = Quorvel::MINI::MINIHooks::Get();
    const auto saved = hooks.SetPreviewIndicator;
    std::vector<float> moved;
    hooks.SetPreviewIndicator = [&moved](float p) { moved.push_back(p); };
    auto context = Quorvel::OpenProject::Current().Context;
    ASSERT_NE(context, nullptr);
    const auto state = context->UIState();
    layer->SetLocalTimeP(0.4f);

    struct Case {
        Quorvel::EUIState state;
        int rect;
        size_t moves; // calls of the indicator after the choice
    } cases[] = {
        {Quorvel::EUIState::Prop, 1, 0}, // the editor: the preview cache is cleared instead
        {Quorvel::EUIState::MINI, 0, 1},
        {Quorvel::EUIState::MINI, 0, 1}, // the same face again: nothing to move
        {Quorvel::EUIState::MINI, 1, 2},
    };
    for (const auto& c : cases) {
        context->SetUIState(c.state);
        e->SelectRect(e->FaceRects[static_cast<size_t>(c.rect)]);
        EXPECT_EQ(face->FaceIndex, c.rect);
        EXPECT_EQ(moved.size(), c.moves) << "face " << c.rect;
    }
    for (float p : moved) EXPECT_FLOAT_EQ(p, layer->GetLocalTimeP());
    context->SetUIState(state);
    hooks.SetPreviewIndicator = saved;
}

} // namespace
