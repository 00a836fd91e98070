// How a parameter runs its expression: results per parameter kind, errors, print output,
// the time limit and the globals of a run.
#include "ExprFixture.h"

#include "model/OpenProject.h"

using namespace QvTest;

namespace {
class ExpressionRuntimeTest : public ExprTest {};
} // namespace

TEST_F(ExpressionRuntimeTest, ResultsReachEveryParameterKind) {
    auto n = Number(1);
    Apply(*n, "_val = time * 2");
    EXPECT_FLOAT_EQ(n->Eval(1.5f), 3);
    EXPECT_FLOAT_EQ(n->Eval(4.0f), 8); // runs at every evaluation, unclamped by the range

    auto text = std::make_shared<PText>("_text", "fixed", prop.get());
    Apply(*text, "_val = \"t=\" + time");
    EXPECT_EQ(text->EvalText(2.5f, true), "t=2.5");
    Apply(*text, "_val = 3");
    EXPECT_EQ(text->EvalText(0.0f, true), "3");

    auto v2 = std::make_shared<PVector2>("_v", glm::vec2(1, 2), glm::vec2(-10), glm::vec2(10), prop.get());
    auto v3 = std::make_shared<PVector3>("_w", glm::vec3(1, 2, 3), glm::vec3(-10), glm::vec3(10), prop.get());
    auto color = std::make_shared<PColor>("_c", Color(0.1f, 0.2f, 0.3f, 0.4f), nullptr, prop.get());
    // A list shorter than the vector repeats its last item, so [1, 2] becomes (1, 2, 2) and (1, 2,
    // 2, 2). A list with too many items is refused whole: [1, 0.5, 0.25] leaves the two-part
    // vector at its base (1, 2). A plain number fills both vectors but not the colour, and a
    // string changes none of them.
    struct VecCase {
        const char* text;
        glm::vec3 v3;
        glm::vec2 v2;
        Color color;
    } cases[] = {
        {"_val = [3]", {3, 3, 3}, {3, 3}, {3, 3, 3, 3}},
        {"_val = [1, 2]", {1, 2, 2}, {1, 2}, {1, 2, 2, 2}},
        {"_val = [1, 0.5, 0.25]", {1, 0.5f, 0.25f}, {1, 2}, {1, 0.5f, 0.25f, 0.25f}},
        {"_val = 7", {7, 7, 7}, {7, 7}, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"_val = [1, 2, 3, 4, 5]", {1, 2, 3}, {1, 2}, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"_val = \"red\"", {1, 2, 3}, {1, 2}, {0.1f, 0.2f, 0.3f, 0.4f}},
    };
    // The rows share the parameters, so a refused result after the row with 7 shows that the base
    // value comes back and not the 7 before it.
    for (const VecCase& c : cases) {
        SCOPED_TRACE(c.text);
        Apply(*v2, c.text);
        Apply(*v3, c.text);
        Apply(*color, c.text);
        EXPECT_EQ(v2->EvalVec2(0.0f, true), c.v2);
        EXPECT_EQ(v3->EvalVec3(0.0f, true), c.v3);
        EXPECT_EQ(color->EvalColor(0.0f, true), c.color);
    }
}

TEST_F(ExpressionRuntimeTest, ASyntaxErrorIsReportedAndEveryKindKeepsItsValue) {
    const char* broken = "_val = (1 +";
    auto n = Number(4);
    auto text = std::make_shared<PText>("_text", "fixed", prop.get());
    auto v2 = std::make_shared<PVector2>("_v", glm::vec2(1, 2), glm::vec2(-10), glm::vec2(10), prop.get());
    auto color = std::make_shared<PColor>("_c", Color(0.1f, 0.2f, 0.3f, 0.4f), nullptr, prop.get());

    Apply(*n, broken);
    EXPECT_NE(Error(), ""); // shown as soon as the text is applied
    // Two times, because the error has to be reported again at a later evaluation and not just at
    // the first.
    for (float t : {0.0f, 1.0f}) {
        EXPECT_FLOAT_EQ(n->Eval(t), 4);
        EXPECT_NE(Error().find("Compiler Error"), std::string::npos) << Error();
    }
    Apply(*text, broken);
    EXPECT_EQ(text->EvalText(1.0f, true), "fixed");
    EXPECT_NE(Error(), "");
    Apply(*v2, broken);
    EXPECT_EQ(v2->EvalVec2(1.0f, true), glm::vec2(1, 2));
    Apply(*color, broken);
    EXPECT_EQ(color->EvalColor(1.0f, true), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_NE(Error(), "");

    // A corrected text clears the error.
    Apply(*n, "_val = 9");
    EXPECT_FLOAT_EQ(n->Eval(0.0f), 9);
    EXPECT_EQ(Error(), "");
}

TEST_F(ExpressionRuntimeTest, ARuntimeErrorKeepsThePreviousResult) {
    auto n = Number(4);
    // At 0.5 the else branch assigns 6; at 2 the second script line asks a two-item list for item
    // 5 and fails.
    Apply(*n, "if time > 1 then\n  _val = [1, 2][5]\nelse\n  _val = 6\nend if");
    EXPECT_FLOAT_EQ(n->Eval(0.5f), 6);
    EXPECT_EQ(Error(), "");
    // The base value is 4, so this 6 can only come from the run before.
    EXPECT_FLOAT_EQ(n->Eval(2.0f), 6); // the failed run assigned nothing new
    EXPECT_NE(Error().find("Runtime Error"), std::string::npos);
    EXPECT_NE(Error().find("line 2"), std::string::npos);
    // A runtime error does not switch the expression off, unlike a time-out; the next evaluation
    // runs it again.
    EXPECT_FLOAT_EQ(n->Eval(0.5f), 6);
    EXPECT_EQ(Error(), ""); // the field holds the latest run's error only
}

TEST_F(ExpressionRuntimeTest, TheEditedExpressionReportsAloneWhileItIsOpen) {
    auto broken = Number(1);
    auto edited = std::make_shared<PVector2>("_v", glm::vec2(1, 2), glm::vec2(-10), glm::vec2(10), prop.get());
    Apply(*broken, "_val = (1 +");
    Apply(*edited, "print \"fine\"\n_val = [3, 4]");
    auto& ctx = *Quorvel::OpenProject::Current().Context;
    ctx.Param = edited;
    // Applying the broken text may have left an error, which would spoil the checks below.
    ctx.ExpressionError.clear();
    ctx.ExpressionLog.clear();
    // The layer draws both: the other parameter's error does not show in the open editor.
    broken->Eval(0.0f);
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(edited->EvalVec2(0.0f, true), glm::vec2(3, 4));
    broken->Eval(0.0f);
    EXPECT_EQ(Error(), "") << "nor after the edited one ran";
    EXPECT_EQ(ctx.ExpressionLog, "fine");
    // A child of the edited vector reports as the vector.
    Apply(*edited->Params[0], "_val = [1, 2][5]");
    edited->Params[0]->Eval(0.0f);
    EXPECT_NE(Error().find("Runtime Error"), std::string::npos) << Error();
    // With no expression open, every run reports, as before.
    ctx.Param.reset();
    broken->Eval(0.0f);
    EXPECT_NE(Error().find("Compiler Error"), std::string::npos) << Error();
}

TEST_F(ExpressionRuntimeTest, AnEndlessLoopCostsOneTimeOutThenStaysOffUntilTheTextChanges) {
    // Short, so the endless loop costs the test a twentieth of a second; the fixture's TearDown
    // puts the old limit back.
    ExpressionRuntime::SetTimeLimit(0.05);
    auto n = Number(4);
    Key(*n, 0, 4);
    // The print comes before the loop, so the log tells whether the script was started at all.
    const std::string loop = "print \"started\"\nwhile true\nend while";
    Apply(*n, loop);
    EXPECT_FLOAT_EQ(n->Eval(0.0f), 4);
    EXPECT_NE(Error().find("Time Limit"), std::string::npos) << Error();
    EXPECT_NE(Error().find("switched off"), std::string::npos) << Error();
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->ExpressionLog, "started");

    // Later frames do not run the script again: nothing more is printed.
    Quorvel::OpenProject::Current().Context->ExpressionLog.clear();
    // One second at 30 frames. Running the loop each time would cost 30 time-outs of 0.05, about
    // 1.5 seconds.
    for (int frame = 1; frame <= 30; ++frame) {
        EXPECT_FLOAT_EQ(n->Eval(frame / 30.0f), 4);
        EXPECT_NE(Error().find("switched off"), std::string::npos);
    }
    auto* runtime = dynamic_cast<ExpressionRuntime*>(n->interpreter_.get());
    ASSERT_NE(runtime, nullptr);
    EXPECT_TRUE(runtime->SwitchedOff());
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->ExpressionLog, "");

    // Applying the same text again keeps it off; a new text runs.
    Apply(*n, loop);
    // A second time-out would give the same 4, so it is the empty log below that proves nothing
    // ran.
    EXPECT_FLOAT_EQ(n->Eval(1.0f), 4);
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->ExpressionLog, "");
    Apply(*n, "print \"fixed\"\n_val = 12");
    EXPECT_FLOAT_EQ(n->Eval(1.0f), 12);
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->ExpressionLog, "fixed");
    EXPECT_EQ(Error(), "");
}

TEST_F(ExpressionRuntimeTest, PrintOutputGoesToTheExpressionLog) {
    auto n = Number(4);
    // The second print replaces the first in the log, so "a" is gone and 4 + 1 = 5 is left.
    Apply(*n, "print \"a\"\nprint value + 1");
    EXPECT_FLOAT_EQ(n->Eval(0.0f), 4); // no "_val": the base value
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->ExpressionLog, "5");
    EXPECT_EQ(Error(), "");
}

TEST_F(ExpressionRuntimeTest, FullWidthPunctuationAndCurlyQuotesRunAsAscii) {
    auto text = std::make_shared<PText>("_text", "fixed", prop.get());
    Apply(*text, "_val = timeToTimecode\uFF0875.5\uFF0C 30\uFF09 + \u201C!\u201D");
    EXPECT_EQ(text->EvalText(0.0f, true), "00:01:15:15!");
    EXPECT_EQ(Error(), "");
}

TEST_F(ExpressionRuntimeTest, ACopyBuildsItsOwnInterpreter) {
    auto n = Number(4);
    Apply(*n, "_val = time + 100");
    EXPECT_FLOAT_EQ(n->Eval(1.0f), 101);
    auto copy = std::static_pointer_cast<PFloat>(n->Clone());
    // The clone takes over the text but not the interpreter, which is built by the copy's first
    // evaluation. Sharing one would mix the globals of two parameters.
    EXPECT_EQ(copy->interpreter_, nullptr);
    EXPECT_FLOAT_EQ(copy->Eval(2.0f), 102);
    EXPECT_NE(copy->interpreter_.get(), n->interpreter_.get());
}

TEST_F(ExpressionRuntimeTest, GlobalsDescribeTheParameterAtTheRunTime) {
    ParamServices::Get().LocString = [](const std::string& k) { return k == "_v" ? "Offset" : k; };
    // The script's time counts from the layer's start, so local time 0 gives -1 and 2 gives 1. It
    // is set before Key(), which adds it to each key's position.
    layer->Start = 1;
    auto n = Number(0, -100, 100);
    Key(*n, 0, 0);
    Key(*n, 2, -20); // falls 10 per second
    ExpectNumbers(Val("_val = [value, velocity, speed, numKeys, frameDuration, time]", 0), {0, 0, 0, 0, 1.0 / 30, -1});
    // One second into a two-second fall from 0 to -20 the value is -10. For a single number, speed
    // equals velocity and keeps its sign.
    ExpectNumbers(Val(*n, "_val = [value, velocity, speed, numKeys, time]", 2.0f), {-10, -10, -10, 2, 1});

    auto v = std::make_shared<PVector2>("_v", glm::vec2(0), glm::vec2(-100), glm::vec2(100), prop.get());
    Key(*v->X(), 0, 0);
    Key(*v->X(), 1, 3);
    Key(*v->Y(), 0, 0);
    Key(*v->Y(), 1, 4);
    // Local time 1.5 is half a second after the start, so X is halfway to 3 and Y halfway to 4.
    // For a vector, speed is the length of the velocity, 5 for (3, 4), and numKeys is 2 although
    // the two channels hold four keys together.
    MiniScript::Value g = Val(*v, "_val = [value, velocity, speed, numKeys, name]", 1.5f);
    ASSERT_TRUE(g.IsList());
    ASSERT_EQ(g.ListSize(), 5u);
    ExpectNumbers(g.ListItem(0), {1.5, 2});
    ExpectNumbers(g.ListItem(1), {3, 4});
    EXPECT_NEAR(g.ListItem(2).ToDouble(), 5, 1e-3);
    EXPECT_EQ(g.ListItem(3).ToDouble(), 2);
    // The name global is the translated one: the stub above turns "_v" into "Offset".
    EXPECT_EQ(g.ListItem(4).ToString(), "Offset");

    auto color = std::make_shared<PColor>("_c", Color(0.5f, 0.25f, 1, 1), nullptr, prop.get());
    EXPECT_EQ(Val(*color, "_val = value").ToRepr(), "[0.5, 0.25, 1, 1]");
    auto text = std::make_shared<PText>("_text", "hello", prop.get());
    EXPECT_EQ(Val(*text, "_val = value + \"!\"").ToRepr(), "\"hello!\"");

    ParamServices::Get().FPS = [] { return 50.0f; };
    ExpectNumbers(Val("_val = frameDuration"), {0.02}, 1e-7);
}
