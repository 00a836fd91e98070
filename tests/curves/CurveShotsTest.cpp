#include "CurvesFixture.h"
#include "gpu/GpuTestContext.h"

#include "ui/curves/CurveLines.h"
#include "ui/curves/UICurveEditor.h"
#include "ui/curves/UICurveHandler.h"
#include "ui/curves/UIExpressionEditor.h"
#include "engine/ui/InputField.h"
#include "ui/curves/UICodeEditor.h"

#include "ui/kit/UIStyle.h"

#include <filesystem>

// Pictures of the parameter editor with each editor open, for a person to look at; the probes
// check that the curve is drawn where its keys say.
namespace {

using namespace QvTest;
using Quorvel::EUIState;

class CurveShotsTest : public CurvesTest {
protected:
    void SetUp() override {
        CurvesTest::SetUp();
        if (!QvTest::SharedGfx()) GTEST_SKIP() << "no headless GL context";
        KeyPosition(0.1f, {0.2f, 0.35f});
        KeyPosition(0.45f, {0.7f, 0.6f});
        KeyPosition(0.85f, {0.4f, 0.5f});
        layer->SetLocalTimeP(0.3f);
    }
    void Shoot(const std::string& name) {
        ui->Step(3);
        const std::string path = ShotPath(name);
        ASSERT_TRUE(ui->SavePng(path));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
    }
    // The colour at a screen point of the last capture (rows from the bottom).
    glm::vec4 Probe(const std::vector<unsigned char>& rgba, glm::vec2 p) {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        const size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
        return glm::vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
    }
};

TEST_F(CurveShotsTest, FullCurveEditor) {
    Quorvel::PlayerConfig::SetCurveEditorMode(Quorvel::ECurveEditorMode::Full);
    Open(EUIState::Curve);
    auto* editor = panel->_CurveEditor;
    ui->Tap((*editor->CurveHandlers[0])[1]->ScreenPos());
    ui->Tap(Find("Editor/ParamEditor/CurveEditor/Tools/HandlerMenu/_curve_bezier"));
    ASSERT_TRUE(Ops().RunAll());
    Shoot("curve-editor-full.png");
    std::vector<unsigned char> rgba;
    ASSERT_TRUE(ui->Capture(rgba));
    // The first channel's straight segment half-way between its first two keys carries its colour.
    const glm::vec2 mid = Quorvel::UI::CurveLines::ScreenPoints(editor->CurveSegs[0][1]->Line)[30];
    const glm::vec4 want = Quorvel::UI::UIStyle::Instance().PaletteColor(1);
    const glm::vec4 got = Probe(rgba, mid);
    EXPECT_NEAR(got.r, want.r, 0.1f);
    EXPECT_NEAR(got.g, want.g, 0.1f);
    EXPECT_NEAR(got.b, want.b, 0.1f);
}

TEST_F(CurveShotsTest, SimpleCurveEditor) {
    Open(EUIState::Curve);
    ui->Tap(Find("Editor/ParamEditor/CurveEditorSimple/MenuCurve/_curve_bezier"));
    ASSERT_TRUE(Ops().RunAll());
    Shoot("curve-editor-simple.png");
}

TEST_F(CurveShotsTest, ExpressionEditorWithAnError) {
    Open(EUIState::Expression);
    auto* code = panel->ExpressionEditor->CodeEditor;
    code->Input->ActivateInputField();
    ui->Type("t = time * 2 // 波形\n_val = sin(t +)");
    ui->Advance(0.3);
    Shoot("expression-editor.png");
}

} // namespace
