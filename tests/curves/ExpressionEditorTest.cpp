/*
 * Types, presses keys and taps in the expression editor, then checks the stored code, the log
 * line, the marked error line and the value the code gives. Text goes to whichever input is
 * active, so TypeCode activates the code field before the first keystroke and the later bare
 * ui->Type calls carry on in it. Checks of the log first advance the clock past its delay. The
 * last test opens no panel and feeds fixed strings to the tokenizer and to the parser of error
 * lines.
 */
#include "CurvesFixture.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "ui/curves/CurveServices.h"
#include "ui/curves/ScriptColoring.h"
#include "ui/curves/UICodeEditor.h"
#include "ui/curves/UIExpressionEditor.h"

using namespace QvTest;
using Quorvel::EUIState;
using Quorvel::UI::ScriptColoring;
using Quorvel::UI::ScriptSpan;

namespace {

class ExpressionEditorTest : public CurvesTest {
protected:
    Quorvel::UI::UIExpressionEditor* Editor() { return panel->ExpressionEditor; }
    void TypeCode(const std::string& text) {
        Editor()->CodeEditor->Input->ActivateInputField();
        ui->Type(text);
    }
    // Replaces a selection rather than deleting character by character, so one Backspace empties
    // the field. It does not activate the input itself and relies on an earlier TypeCode for that.
    void ClearCode() {
        Editor()->CodeEditor->Input->SelectAll();
        ui->Key(Engine::Key::Backspace);
    }
};

TEST_F(ExpressionEditorTest, AnErrorShowsWithItsLineThenTheFixedCodeDrivesTheValue) {
    Open(EUIState::Expression);
    EXPECT_TRUE(position->ExpressionEnabled);
    EXPECT_TRUE(Editor()->Tips->Owner()->ActiveSelf()) << "tips while the code is empty";

    TypeCode("a = 0.25\n_val = [a, a +]");
    EXPECT_FALSE(Editor()->Tips->Owner()->ActiveSelf());
    EXPECT_EQ(position->Expression(), "a = 0.25\n_val = [a, a +]") << "each keystroke is written and compiled";
    EXPECT_FALSE(Editor()->LogShown()) << "the log waits 0.2 s after the last keystroke";
    // 0.25 s is just past the 0.2 s wait. A shorter step would leave the log hidden and fail the
    // next assertion.
    ui->Advance(0.25);
    ASSERT_TRUE(Editor()->LogShown());
    EXPECT_NE(Editor()->Log->Text().find("[line 2]"), std::string::npos) << Editor()->Log->Text();
    EXPECT_EQ(Editor()->LogIcon->color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(Editor()->CodeEditor->ErrorLine(), 2) << "the gutter marks the failing line";

    // Backspace takes away only the closing bracket, leaving "[a, a +". The text typed next
    // completes it to "[a, a + 0.5]".
    ui->Key(Engine::Key::Backspace);
    ui->Type(" 0.5]");
    // The next frame draws the layer, which runs the fixed expression.
    const glm::vec2 v = std::static_pointer_cast<Quorvel::Data::PVector2>(position)->EvalVec2(1.0f, true);
    // With a at 0.25, the list [a, a + 0.5] gives 0.25 and 0.75.
    EXPECT_FLOAT_EQ(v.x, 0.25f);
    EXPECT_FLOAT_EQ(v.y, 0.75f);
    ui->Advance(0.25);
    EXPECT_FALSE(Editor()->LogShown());
    // Zero stands for no failing line, the same value ErrorLineOf returns for a message without a
    // line marker.
    EXPECT_EQ(Editor()->CodeEditor->ErrorLine(), 0);
}

TEST_F(ExpressionEditorTest, ALongErrorWrapsInsideThePanelAndTheCodeGivesWay) {
    Open(EUIState::Expression);
    // Measured while no log is shown, as the reference for the height the code must get back at
    // the end.
    const auto codeBefore = Editor()->CodeEditor->Rect()->WorldRect();
    // A name far longer than the panel is wide, unknown when the code runs.
    const std::string name = "aNameThatWasNeverGivenAnyValueAnywhereInThisCodeNorInAnyOtherPlaceAtAll";
    TypeCode("_val = 0.3\nx = " + name + " + 1");
    ui->Advance(0.25);
    ASSERT_TRUE(Editor()->LogShown());
    const std::string& message = Editor()->Log->Text();
    ASSERT_NE(message.find(name), std::string::npos) << message;
    ASSERT_NE(message.find("[line 2]"), std::string::npos) << message;
    const auto label = Engine::UI::RectOf(Editor()->Log->Owner())->WorldRect();
    // Without this the checks below would prove nothing: a message that fits on one line never
    // needs to wrap.
    ASSERT_GT(Editor()->Log->PreferredWidth(), label.width) << "the message is longer than one line";
    const auto panel = Engine::UI::RectOf(Editor()->Log->Owner()->Parent())->WorldRect();
    const auto editor = Engine::UI::RectOf(Editor()->Owner())->WorldRect();
    EXPECT_LE(panel.Max().x, editor.Max().x) << "nothing runs past the editor";
    // Measuring at the label's own width gives the height of the wrapped text, which must fit in
    // the label's height.
    EXPECT_LE(Editor()->Log->MeasureText(label.width).y, label.height) << "every wrapped line is inside";
    const auto code = Editor()->CodeEditor->Rect()->WorldRect();
    // World y grows upwards, so the code's lower edge is compared with the log panel's upper edge,
    // with half a unit allowed for rounding.
    EXPECT_GE(code.y, panel.Max().y - 0.5f) << "the code stands above the log, not under it";
    // Fixed, the log goes and the code has its room back.
    ClearCode();
    ui->Type("_val = 0.3");
    ui->Advance(0.25);
    EXPECT_FALSE(Editor()->LogShown());
    EXPECT_NEAR(Editor()->CodeEditor->Rect()->WorldRect().height, codeBefore.height, 0.5f);
}

// Each change of the code runs it at once, with nothing else drawing the layer: the log line
// tells how the code now stands, not how it stood a keystroke before.
TEST_F(ExpressionEditorTest, FixingTheCodeRunsItAtOnceAndClearsTheError) {
    Open(EUIState::Expression);
    // No step of this test evaluates the parameter by hand, as the first test does with EvalVec2.
    // The log can therefore only change because the edit itself ran the code.
    TypeCode("_val = [0.25, 0.75");
    ui->Advance(0.25);
    ASSERT_TRUE(Editor()->LogShown()) << "the unclosed list is an error";
    ui->Type("]");
    ui->Advance(0.25);
    EXPECT_FALSE(Editor()->LogShown()) << Editor()->Log->Text();
    EXPECT_EQ(Editor()->CodeEditor->ErrorLine(), 0);
    ui->Key(Engine::Key::Backspace); // broken again: the log says so without a draw either
    ui->Advance(0.25);
    EXPECT_TRUE(Editor()->LogShown());
}

TEST_F(ExpressionEditorTest, PrintedTextShowsWhiteAndRemovingKeepsTheCode) {
    Open(EUIState::Expression);
    TypeCode("print \"hello\"\n_val = [0.1, 0.2]");
    position->Params[0]->Eval(1.0f); // the layer evaluates: the expression runs and prints
    std::static_pointer_cast<Quorvel::Data::PVector2>(position)->EvalVec2(1.0f, true);
    ui->Advance(0.25);
    ASSERT_TRUE(Editor()->LogShown());
    // The log holds the printed string alone, without the quotes of the source and without a line
    // marker.
    EXPECT_EQ(Editor()->Log->Text(), "hello");
    // White on all four components marks printed output; an error colours the same icon red.
    EXPECT_EQ(Editor()->LogIcon->color, glm::vec4(1.0f));

    std::vector<std::string> opened;
    // Swaps the opener for a recorder, so the taps only collect keys. The comparison below also
    // fixes their order: Document first, then Examples.
    Quorvel::UI::CurveServices::Get().OpenURL = [&](const std::string& key) { opened.push_back(key); };
    ui->Tap(Find("Editor/ParamEditor/ExpressionEditor/Buttons/Document"));
    ui->Tap(Find("Editor/ParamEditor/ExpressionEditor/Buttons/Examples"));
    EXPECT_EQ(opened, (std::vector<std::string>{"expression_doc", "expression_example"}));

    // Remove switches the expression off, closes the panel and returns the state to Prop, but
    // leaves the stored text alone. That is what lets the reopening below show the same code.
    ui->Tap(Find("Editor/ParamEditor/ExpressionEditor/Buttons/Remove"));
    EXPECT_FALSE(position->ExpressionEnabled);
    EXPECT_FALSE(Quorvel::UI::UIParamEditor::IsShown());
    EXPECT_EQ(Ctx().UIState(), EUIState::Prop);
    EXPECT_EQ(position->Expression(), "print \"hello\"\n_val = [0.1, 0.2]");
    Open(EUIState::Expression);
    EXPECT_TRUE(position->ExpressionEnabled);
    EXPECT_EQ(Editor()->CodeEditor->Text(), position->Expression()) << "reopening shows the kept code";
}

// Ctrl+Z while writing code takes back the typing and writes the code back, and never reaches
// the project's undo.
TEST_F(ExpressionEditorTest, CtrlZInTheCodeUndoesTheTypingThere) {
    Open(EUIState::Expression);
    int projectUndos = 0;
    Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current();
    ASSERT_NE(events, nullptr);
    // A counter on the same key combination plays the part of the project's undo. It stays at zero
    // only if the code field keeps the key to itself.
    const int undoKey = events->AddShortcut(Engine::Key::Z, true, false, [&] { ++projectUndos; });
    // The code is typed in two calls so that there is something to keep: one undo must take back
    // the second piece as a whole and leave "_val = ".
    TypeCode("_val = ");
    ui->Type("[0.1, 0.2]");
    ui->Key(Engine::Key::Z, true);
    EXPECT_EQ(Editor()->CodeEditor->Text(), "_val = ");
    EXPECT_EQ(position->Expression(), "_val = ") << "the undone code is written back";
    // Redo is checked through the stored expression, which shows that it is written back just as
    // the undo is.
    ui->Key(Engine::Key::Y, true);
    EXPECT_EQ(position->Expression(), "_val = [0.1, 0.2]");
    EXPECT_EQ(projectUndos, 0);
    // The shortcut's callback refers to a local counter, so it has to be gone before the test
    // returns.
    events->RemoveShortcut(undoKey);
}

TEST(ScriptColoringTest, TokenSpans) {
    using K = ScriptSpan::Kind;
    // The names x and s get no span, >= comes out as two operator spans, and the doubled quote
    // stays inside one string instead of ending it.
    const auto spans = ScriptColoring::Tokenize("if x >= 1.5e2 then s = \"a\"\"b\" // note");
    const std::vector<std::pair<K, std::string>> want = {{K::Keyword, "if"},        {K::Operator, ">"},
                                                         {K::Operator, "="},        {K::Number, "1.5e2"},
                                                         {K::Keyword, "then"},      {K::Operator, "="},
                                                         {K::String, "\"a\"\"b\""}, {K::Comment, "// note"}};
    const std::u32string text = U"if x >= 1.5e2 then s = \"a\"\"b\" // note";
    // An assertion rather than an expectation, because the loop below indexes both lists by the
    // same i.
    ASSERT_EQ(spans.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(spans[i].kind, want[i].first) << i;
        // A span is half open: end is one past its last character, so the length is end minus
        // first. The sample is plain ASCII, so narrowing it to std::string loses nothing.
        const std::u32string got = text.substr(spans[i].first, spans[i].end - spans[i].first);
        EXPECT_EQ(std::string(got.begin(), got.end()), want[i].second) << i;
    }
    EXPECT_EQ(Quorvel::UI::UIExpressionEditor::ErrorLineOf("Runtime Error: x [line 12]"), 12);
    EXPECT_EQ(Quorvel::UI::UIExpressionEditor::ErrorLineOf("no line"), 0);
}

} // namespace
