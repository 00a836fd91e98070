// The interface the expression host builds on: host functions, globals, runs, pauses, errors.
#include "ScriptRunner.h"
#include "engine/script/Intrinsic.h"
#include "engine/script/Interpreter.h"
#include "engine/script/Value.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace MiniScript;

namespace {

struct Host {
    int id = 0;
    int calls = 0;
};

// Registered once for the process, as the expression host does.
void RegisterTestFunctions() {
    static bool done = false;
    if (done) return;
    done = true;
    Intrinsic::Create("hostId").SetCode([](Context& c) -> IntrinsicResult {
        auto* h = static_cast<Host*>(c.HostData());
        ++h->calls;
        return Value(h->id);
    });
    Intrinsic::Create("describe")
        .AddParam("freq")
        .AddParam("amp", 2.5)
        .AddParam("type", "cycle")
        .SetCode([](Context& c) -> IntrinsicResult {
            const Value& f = c.GetLocal("freq");
            std::string s = f.IsNull() ? "none" : f.ToString();
            return Value(s + "/" + c.GetLocal("amp").ToString() + "/" + c.GetLocal("type").ToString());
        });
    Intrinsic::Create("needsList").AddParam("v").SetCode([](Context& c) -> IntrinsicResult {
        const Value& v = c.GetLocal("v");
        if (!v.IsList() || v.ListSize() < 2) throw std::invalid_argument("needsList wants a list of 2 numbers");
        return v.ListItem(0).ToDouble() + v.ListItem(1).ToDouble();
    });
    Intrinsic::Create("scriptFail").SetCode([](Context&) -> IntrinsicResult { throw RuntimeError("custom failure"); });
    // Finishes on its third call; each unfinished call hands its count to the next.
    Intrinsic::Create("slowThing").SetCode([](Context& c) -> IntrinsicResult {
        double n = c.PartialResult().ToDouble() + 1;
        if (n < 3) return IntrinsicResult::Pending(Value(n));
        return Value(n * 10);
    });
    // The same with arguments, which each call after the first must find as they were given.
    Intrinsic::Create("slowSum").AddParam("a").AddParam("b", 10).SetCode([](Context& c) -> IntrinsicResult {
        double n = c.PartialResult().ToDouble() + 1;
        if (n < 3) return IntrinsicResult::Pending(Value(n));
        return c.GetLocal("a").ToDouble() + c.GetLocal("b").ToDouble() + n;
    });
}

class HostApi : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestFunctions(); }
};

TEST_F(HostApi, HostDataIsReadableInsideHostFunctions) {
    Host a{7}, b{9};
    Interpreter ia("_val = hostId * 2"), ib("_val = hostId()");
    ia.hostData = &a;
    ib.hostData = &b;
    EXPECT_EQ(ia.RunUntilDone(), RunResult::Done);
    EXPECT_EQ(ib.RunUntilDone(), RunResult::Done);
    EXPECT_EQ(ia.GetGlobal("_val").ToDouble(), 14);
    EXPECT_EQ(ib.GetGlobal("_val").ToDouble(), 9);
    EXPECT_EQ(a.calls, 1);
}

TEST_F(HostApi, ArgumentsBindByPositionAndTakeDefaults) {
    struct Row {
        const char* call;
        const char* result;
    } rows[] = {
        {"describe", "none/2.5/cycle"},
        {"describe(1)", "1/2.5/cycle"},
        {"describe(1, 0.5)", "1/0.5/cycle"},
        {"describe(null, 3, \"pingpong\")", "none/3/pingpong"},
    };
    for (const auto& r : rows) {
        Interpreter in(std::string("_val = ") + r.call);
        EXPECT_EQ(in.RunUntilDone(), RunResult::Done) << r.call;
        EXPECT_EQ(in.GetGlobal("_val").ToString(), r.result) << r.call;
    }
    QvTest::Outcome o = QvTest::Run("describe 1, 2, 3, 4");
    EXPECT_EQ(o.output, "Runtime Error: Too Many Arguments [line 1]\n");
}

TEST_F(HostApi, MathsFunctionsGiveTheSameResultsOnTheirShortPathAndFollowARedefinition) {
    struct Row {
        const char* script;
        double result;
    } rows[] = {
        {"_val = sqrt(16)", 4.0},          {"_val = abs(-2.5)", 2.5},      {"_val = cos(0) + sin(0)", 1.0},
        {"_val = sqrt(\"x\")", 0.0},       {"_val = cos(null)", 1.0},      {"_val = floor(-0.5)", -1.0},
        {"f = @ceil\n_val = f(0.2)", 1.0}, {"_val = sqrt(sqrt(81))", 3.0},
    };
    for (const auto& r : rows) {
        Interpreter in(r.script);
        EXPECT_EQ(in.RunUntilDone(), RunResult::Done) << r.script;
        EXPECT_DOUBLE_EQ(in.GetGlobal("_val").ToDouble(), r.result) << r.script;
    }
    // A function made again under its name loses the short path with its old body.
    Intrinsic& probe = Intrinsic::Create("numericProbe").AddParam("x", 0.0).SetCode([](Context& c) -> IntrinsicResult {
        return c.Arg(0).ToDouble() * 3;
    });
    probe.numeric = [](double x) { return x * 3; };
    Interpreter first("_val = numericProbe(2) + numericProbe(\"a\")");
    first.RunUntilDone();
    EXPECT_DOUBLE_EQ(first.GetGlobal("_val").ToDouble(), 6.0);
    Intrinsic::Create("numericProbe").AddParam("x", 0.0).SetCode([](Context&) -> IntrinsicResult { return 7.0; });
    Interpreter second("_val = numericProbe(2)");
    second.RunUntilDone();
    EXPECT_DOUBLE_EQ(second.GetGlobal("_val").ToDouble(), 7.0);
}

TEST_F(HostApi, HostFailuresBecomeScriptErrors) {
    QvTest::Outcome o = QvTest::Run("x = 1\n_val = needsList(5)");
    EXPECT_EQ(o.result, RunResult::Error);
    EXPECT_EQ(o.output, "Runtime Error: needsList wants a list of 2 numbers [line 2]\n");
    EXPECT_EQ(QvTest::Run("scriptFail").output, "Runtime Error: custom failure [line 1]\n");
    Interpreter ok("_val = needsList([1, 2.5])");
    ok.RunUntilDone();
    EXPECT_EQ(ok.GetGlobal("_val").ToDouble(), 3.5);
}

TEST_F(HostApi, GlobalsRoundTripEveryKind) {
    Interpreter in(R"(
n2 = n * 2
s2 = s + "!"
l2 = l + [3]
parentName = layer.parent.name
layer.parent.visited = 1
isNull = z == null
)");
    Value layer = Value::NewMap();
    Value parent = Value::NewMap();
    parent.MapSet("name", "root child");
    layer.MapSet("name", "me");
    layer.MapSet("parent", parent);
    in.SetGlobal("n", 2.5);
    in.SetGlobal("s", "hi");
    in.SetGlobal("l", Value::NewList({1, 2}));
    in.SetGlobal("layer", layer);
    in.SetGlobal("z", Value());
    ASSERT_EQ(in.RunUntilDone(), RunResult::Done) << in.LastError().message;
    EXPECT_EQ(in.GetGlobal("n2").ToDouble(), 5);
    EXPECT_EQ(in.GetGlobal("s2").ToString(), "hi!");
    EXPECT_EQ(in.GetGlobal("l2").ToString(), "[1, 2, 3]");
    EXPECT_EQ(in.GetGlobal("parentName").ToString(), "root child");
    EXPECT_EQ(parent.MapGet("visited").ToDouble(), 1) << "maps are shared by reference";
    EXPECT_EQ(in.GetGlobal("isNull").ToDouble(), 1);
    EXPECT_TRUE(in.GetGlobal("absent").IsNull());
}

TEST_F(HostApi, HostGlobalShadowsBuiltInTime) {
    Interpreter in("_val = time * 2");
    in.SetGlobal("time", 21.0);
    in.RunUntilDone();
    EXPECT_EQ(in.GetGlobal("_val").ToDouble(), 42);
}

TEST_F(HostApi, RestartKeepsGlobalsAndReusesTheProgram) {
    Interpreter in("if value > 1 then crash\n_val = value * 10\nruns = runs + 1");
    std::string errors;
    in.errorOutput = [&](const std::string& e) { errors += e + "\n"; };
    ASSERT_TRUE(in.Compile());
    in.SetGlobal("runs", 0.0);
    for (int i = 0; i < 3; ++i) {
        in.Restart();
        in.SetGlobal("value", 1.0);
        EXPECT_EQ(in.RunUntilDone(), RunResult::Done);
    }
    EXPECT_EQ(in.GetGlobal("runs").ToDouble(), 3);
    in.Restart();
    in.SetGlobal("value", 5.0);
    EXPECT_EQ(in.RunUntilDone(), RunResult::Error);
    EXPECT_EQ(errors, "Runtime Error: Undefined Identifier: 'crash' is unknown in this context [line 1]\n");
    EXPECT_EQ(in.GetGlobal("_val").ToDouble(), 10) << "a failed run leaves the previous _val";
    in.Restart();
    in.SetGlobal("value", 0.5);
    EXPECT_EQ(in.RunUntilDone(), RunResult::Done);
    EXPECT_EQ(in.GetGlobal("_val").ToDouble(), 5);
}

TEST_F(HostApi, ResetDropsProgramAndGlobals) {
    Interpreter in("a = 1");
    in.RunUntilDone();
    EXPECT_EQ(in.GetGlobal("a").ToDouble(), 1);
    in.Reset("b = 2");
    EXPECT_FALSE(in.Compiled());
    EXPECT_TRUE(in.GetGlobal("a").IsNull());
    EXPECT_EQ(in.Source(), "b = 2");
    in.RunUntilDone();
    EXPECT_EQ(in.GetGlobal("b").ToDouble(), 2);
}

TEST_F(HostApi, GlobalsAreFreedWithTheInterpreter) {
    // A script that defines functions and methods must not keep its globals alive by itself.
    Value probe = Value::NewMap();
    {
        Interpreter in("f = function(x)\n  return x\nend function\nC = {}\nC.m = function\n  return self\nend "
                       "function\nc = new C\n_val = f(c.m)");
        in.SetGlobal("probe", probe);
        ASSERT_EQ(in.RunUntilDone(), RunResult::Done);
        EXPECT_EQ(probe.Obj()->refs, 2u);
        in.Reset("x = 1");
        EXPECT_EQ(probe.Obj()->refs, 1u) << "Reset drops the old globals";
        in.SetGlobal("probe", probe);
        in.RunUntilDone();
    }
    EXPECT_EQ(probe.Obj()->refs, 1u);
}

TEST_F(HostApi, ValuesPassedThroughCallsAreLetGoWhenTheRunEnds) {
    // The probe is held by the host and by the global "probe" only once each run is over,
    // however it went through slots, operands, returns and abandoned calls.
    struct Case {
        const char* name;
        const char* source;
    };
    const Case cases[] = {
        {"slots and lists in a slot function", "f = function(x)\n  y = x\n  z = [x, y]\n  return len(z)\nend "
                                               "function\nfor i in range(1, 5)\n  n = f(probe) + f(probe)\nend for"},
        {"returned through two calls", "id = function(x)\n  return x\nend function\nq = id(id(probe))\nq = 0"},
        {"pushed in pairs", "s = 0\nfor i in range(1, 3)\n  t = [probe, probe]\n  s = s + len(t)\nend for\nt = 0"},
        {"a call abandoned by an error", "g = function(x)\n  y = x\n  return [y, x] + nothing\nend function\ng(probe)"},
        {"a method and a number function", "m = {}\nm.f = function(a)\n  return sqrt(len(a)) + len(self)\nend "
                                           "function\nr = m.f(probe)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value probe = Value::NewList({Value(1), Value(2), Value(3), Value(4)});
        Interpreter in(c.source);
        in.SetGlobal("probe", probe);
        for (int run = 0; run < 3; ++run) {
            in.Restart();
            in.RunUntilDone();
            EXPECT_EQ(probe.Obj()->refs, 2u) << "run " << run;
        }
    }
}

TEST_F(HostApi, InterpreterMadeWithoutSourceDoesNothing) {
    Interpreter in;
    EXPECT_TRUE(in.Compile());
    EXPECT_EQ(in.RunUntilDone(), RunResult::Done);
    in.Reset("_val = 3");
    in.RunUntilDone();
    EXPECT_EQ(in.GetGlobal("_val").ToDouble(), 3);
}

TEST_F(HostApi, CompileErrorLeavesNothingToRunAndIsReportedOnEveryRun) {
    Interpreter in("_val = (1 +");
    int reports = 0;
    in.errorOutput = [&](const std::string& e) {
        ++reports;
        EXPECT_EQ(e.rfind("Compiler Error: ", 0), 0u) << e;
    };
    EXPECT_FALSE(in.Compile());
    EXPECT_FALSE(in.Compiled());
    EXPECT_EQ(in.RunUntilDone(), RunResult::Error);
    EXPECT_EQ(in.RunUntilDone(), RunResult::Error);
    EXPECT_EQ(reports, 3);
    EXPECT_EQ(in.LastError().kind, ScriptError::Kind::Compile);
    EXPECT_TRUE(in.GetGlobal("_val").IsNull());
}

TEST_F(HostApi, YieldAndWaitReturnEarly) {
    Interpreter in("a = 1\nyield\nb = 2\nwait 0.01\nc = 3");
    EXPECT_EQ(in.RunUntilDone(2, true), RunResult::Yielded);
    EXPECT_EQ(in.GetGlobal("a").ToDouble(), 1);
    EXPECT_TRUE(in.GetGlobal("b").IsNull());
    EXPECT_TRUE(in.Running());
    EXPECT_EQ(in.RunUntilDone(2, true), RunResult::Yielded) << "wait is pending";
    EXPECT_EQ(in.GetGlobal("b").ToDouble(), 2);
    EXPECT_TRUE(in.GetGlobal("c").IsNull());
    EXPECT_EQ(in.RunUntilDone(2, false), RunResult::Done) << "without returning early the wait completes";
    EXPECT_EQ(in.GetGlobal("c").ToDouble(), 3);
    // A restart drops the pending state and starts at the first line again.
    in.Restart();
    EXPECT_EQ(in.RunUntilDone(2, true), RunResult::Yielded);
}

TEST_F(HostApi, YieldInsideAFunctionResumesThere) {
    Interpreter in(R"(f = function(n)
  for i in range(1, n)
    yield
    print "tick " + i
  end for
  return n * 2
end function
_val = f(3))");
    std::string out;
    in.standardOutput = [&](const std::string& s) { out += s + ";"; };
    int yields = 0;
    while (in.RunUntilDone(2, true) == RunResult::Yielded) ++yields;
    EXPECT_EQ(yields, 3);
    EXPECT_EQ(out, "tick 1;tick 2;tick 3;");
    EXPECT_EQ(in.GetGlobal("_val").ToDouble(), 6);
}

TEST_F(HostApi, GlobalsByKeyValueMatchGlobalsByName) {
    static const Value valueKey("value");
    Interpreter in("_val = value + 1");
    for (double v : {1.0, 2.0, 3.0}) {
        in.Restart();
        in.SetGlobalKey(valueKey, v);
        in.RunUntilDone();
        EXPECT_EQ(in.GetGlobalKey(Value("_val")).ToDouble(), v + 1);
        EXPECT_EQ(in.GetGlobal("value").ToDouble(), v);
    }
}

TEST_F(HostApi, UnfinishedHostFunctionResumesWithItsPartialResult) {
    Interpreter in("_val = slowThing + 1");
    EXPECT_EQ(in.RunUntilDone(2, true), RunResult::Yielded);
    EXPECT_EQ(in.RunUntilDone(2, true), RunResult::Yielded);
    EXPECT_EQ(in.RunUntilDone(2, true), RunResult::Done);
    EXPECT_EQ(in.GetGlobal("_val").ToDouble(), 31);
    Interpreter all("_val = slowThing");
    EXPECT_EQ(all.RunUntilDone(2, false), RunResult::Done);
    EXPECT_EQ(all.GetGlobal("_val").ToDouble(), 30);
}

TEST_F(HostApi, MapsMadeOnOtherThreadsAreToldApartByOneLookupSite) {
    // Two fresh threads make maps with the same history; one field site then meets both in turn.
    Value maps[2];
    for (int t = 0; t < 2; ++t) {
        std::thread maker([&maps, t] {
            Value m = Value::NewMap();
            m.MapSet(Value("x"), Value(10.0 * (t + 1)));
            maps[t] = m;
        });
        maker.join();
    }
    Interpreter in("_val = obj.x");
    for (int round = 0; round < 4; ++round) {
        in.Restart();
        in.SetGlobal("obj", maps[round % 2]);
        ASSERT_EQ(in.RunUntilDone(), RunResult::Done);
        EXPECT_EQ(in.GetGlobal("_val").ToDouble(), 10.0 * (round % 2 + 1)) << "round " << round;
    }
}

TEST_F(HostApi, UnfinishedHostFunctionWithArgumentsFindsThemOnEveryCall) {
    Interpreter in("x = 2\n_val = slowSum(1) + slowSum(x, 3) * 10");
    int yields = 0;
    while (in.RunUntilDone(2, true) == RunResult::Yielded) ++yields;
    EXPECT_EQ(yields, 4);
    EXPECT_EQ(in.LastError().message, "");
    EXPECT_EQ(in.GetGlobal("_val").ToDouble(), (1 + 10 + 3) + (2 + 3 + 3) * 10);
    Interpreter all("_val = slowSum(5)");
    EXPECT_EQ(all.RunUntilDone(2, false), RunResult::Done);
    EXPECT_EQ(all.GetGlobal("_val").ToDouble(), 5 + 10 + 3);
}

TEST_F(HostApi, PrintGoesToStandardOutput) {
    Interpreter in("print \"x=\" + 1.5\nprint [1, \"a\"]\nprint null");
    std::vector<std::string> lines;
    in.standardOutput = [&](const std::string& s) { lines.push_back(s); };
    in.RunUntilDone();
    EXPECT_EQ(lines, (std::vector<std::string>{"x=1.5", "[1, \"a\"]", "null"}));
}

TEST(ScriptValue, HostConversions) {
    struct Row {
        Value v;
        double d;
        int i;
        bool b;
        const char* text;
    } rows[] = {
        {Value(-2.7), -2.7, -2, true, "-2.7"},
        {Value(3.0), 3, 3, true, "3"},
        {Value(0.0), 0, 0, false, "0"},
        {Value(1e10), 1e10, 2147483647, true, "10000000000"},
        {Value(0.1234567), 0.1234567, 0, true, "0.123457"},
        {Value("12"), 0, 0, true, "12"},
        {Value(""), 0, 0, false, ""},
        {Value(), 0, 0, false, ""},
        {Value::NewList({1, "a"}), 0, 0, true, "[1, \"a\"]"},
        {Value::NewList(), 0, 0, false, "[]"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.v.ToDouble(), r.d) << r.text;
        EXPECT_EQ(r.v.ToFloat(), static_cast<float>(r.d)) << r.text;
        EXPECT_EQ(r.v.ToInt(), r.i) << r.text;
        EXPECT_EQ(r.v.ToBool(), r.b) << r.text;
        EXPECT_EQ(r.v.ToString(), r.text);
    }
}

TEST(ScriptValue, ListsAndMapsForHosts) {
    Value l = Value::NewList();
    l.ListPush(1.5);
    l.ListPush("x");
    EXPECT_TRUE(l.IsList());
    EXPECT_EQ(l.ListSize(), 2u);
    EXPECT_EQ(l.ListItem(0).ToDouble(), 1.5);
    EXPECT_TRUE(l.ListItem(5).IsNull());
    Value m = Value::NewMap();
    m.MapSet("k", l);
    m.MapSet("n", 2);
    EXPECT_EQ(m.ToString(), "{\"k\": [1.5, \"x\"], \"n\": 2}");
    EXPECT_TRUE(m.MapGet("k").SameRef(l));
    EXPECT_TRUE(m.MapGet("missing").IsNull());
    EXPECT_EQ(Value(5.0).ListSize(), 0u);
}

TEST(ScriptValue, NumberFormatting) {
    struct Row {
        double v;
        const char* text;
    } rows[] = {
        {0, "0"},
        {-0.0, "0"},
        {42, "42"},
        {-7, "-7"},
        {2.5, "2.5"},
        {1.0 / 3, "0.333333"},
        {2.0 / 3, "0.666667"},
        {0.000001, "0.000001"},
        {1e-7, "1.000000E-007"},
        {-1e-7, "-1.000000E-007"},
        {1e10 + 0.5, "1.000000E+010"},
        {123.456, "123.456"},
        {1e300, ""},
    };
    for (const auto& r : rows) {
        if (r.v == 1e300) {
            EXPECT_EQ(FormatNumber(r.v).size(), 301u);
            continue;
        }
        EXPECT_EQ(FormatNumber(r.v), r.text) << r.v;
    }
}

} // namespace
