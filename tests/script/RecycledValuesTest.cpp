// Strings, lists and maps a run lets go are emptied and taken again for the next ones made: a value
// still held (by the script, the host or another thread) must never be one of them, and a value
// made again must behave as a fresh one.
#include "ScriptRunner.h"
#include "engine/script/Interpreter.h"
#include "engine/script/ValueMap.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace MiniScript;

namespace {

// Each run makes twelve small maps and lists and drops most of them; every third map is kept
// for good, so later runs take let-go objects while the kept ones must stay as they were.
const char* kKeepSome = R"(if not globals.hasIndex("kept") then kept = []
for i in range(0, 11)
  p = {}
  p.x = i
  p.y = [i, i * 2]
  p.name = "p" + str(i)
  if i % 3 == 0 then kept.push p
end for
total = 0
for q in kept
  total = total + q.x + q.y[1] + len(q.name)
end for
print [len(kept), total, kept[-1].name, kept[-1].y])";

TEST(RecycledValues, ValuesTheScriptKeepsStayWholeWhileOthersAreMadeAgain) {
    Interpreter in(kKeepSome);
    // The kept maps are p0, p3, p6, p9 of every run: x + 2x + len("pN") each.
    const double perRun = (0 + 3 + 6 + 9) * 3 + 4 * 2;
    for (int run = 1; run <= 4; ++run) {
        if (run > 1) in.Restart();
        std::string expected = "[" + std::to_string(4 * run) + ", " + Value(perRun * run).ToString() +
                               ", \"p9\", [9, 18]]\n";
        ASSERT_EQ(QvTest::Run(in).output, expected) << "run " << run;
    }
    Value kept = in.GetGlobal("kept");
    ASSERT_EQ(kept.ListSize(), 16u);
    for (size_t i = 0; i < kept.ListSize(); ++i) {
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(kept.ListItem(i).SameRef(kept.ListItem(j))) << "maps " << j << " and " << i << " are one";
        EXPECT_EQ(kept.ListItem(i).MapGet("x").ToDouble(), (i % 4) * 3.0) << i;
    }
}

TEST(RecycledValues, AValueTheHostHoldsIsNotTakenForTheNextRun) {
    Interpreter in(R"(p = {"x": value, "tag": "t" + str(value)}
l = [value, "v" + str(value)])");
    in.SetGlobal("value", 1.0);
    ASSERT_EQ(in.RunUntilDone(), RunResult::Done);
    Value heldMap = in.GetGlobal("p"), heldList = in.GetGlobal("l"), heldText = heldMap.MapGet("tag");
    for (int run = 2; run <= 5; ++run) {
        in.Restart();
        in.SetGlobal("value", static_cast<double>(run));
        ASSERT_EQ(in.RunUntilDone(), RunResult::Done);
        EXPECT_FALSE(in.GetGlobal("p").SameRef(heldMap));
        EXPECT_EQ(in.GetGlobal("p").MapGet("tag").Text(), "t" + std::to_string(run));
    }
    EXPECT_EQ(heldMap.MapGet("x").ToDouble(), 1.0);
    EXPECT_EQ(heldMap.Map().Count(), 2u);
    EXPECT_EQ(heldText.Text(), "t1");
    EXPECT_EQ(heldList.ListItem(1).Text(), "v1");
    EXPECT_EQ(heldList.ListSize(), 2u);
}

TEST(RecycledValues, StringsMadeAgainCompareAndFindKeysByTheirNewText) {
    // Each key is built anew from pieces after other strings were let go, so it may be an old
    // string object holding other text before: equality, order and map lookups must see the new.
    Interpreter in(R"(counts = {}
for w in ["alpha", "beta", "alpha", "gamma", "beta", "alpha", "é", "é"]
  junk = str(len(w)) + "-" + w.upper
  k = w[0] + w[1:]
  if counts.hasIndex(k) then
    counts[k] = counts[k] + 1
  else
    counts[k] = 1
  end if
end for
a = "al" + "pha"
print [counts["alpha"], counts.beta, counts.gamma, counts["é"], a == "alpha", a < "beta", len(a + "é"), counts.indexes])");
    for (int run = 0; run < 3; ++run) {
        if (run > 0) in.Restart();
        EXPECT_EQ(QvTest::Run(in).output, "[3, 2, 1, 2, 1, 1, 6, [\"alpha\", \"beta\", \"gamma\", \"é\"]]\n")
            << "run " << run;
    }
}

TEST(RecycledValues, MapsMadeAgainAreTrackedForTheirCycles) {
    // The first part fills the stock of let-go maps; the second makes a self-held map of each,
    // which only the collector can free, so each must be tracked like a new one.
    Interpreter in(R"(for i in range(1, 200)
  m = {"i": i}
end for
for i in range(1, 200)
  m = {"i": i}
  m.me = m
end for
m = null)");
    ASSERT_EQ(in.RunUntilDone(), RunResult::Done);
    EXPECT_GE(in.TrackedContainers(), 200u) << "every dropped cycle still waits for the collector";
    in.CollectCycles();
    EXPECT_LT(in.TrackedContainers(), 10u);
    in.Restart();
    ASSERT_EQ(in.RunUntilDone(), RunResult::Done) << "a second run takes the maps the collection freed";
    EXPECT_GE(in.TrackedContainers(), 200u);
    in.CollectCycles();
    EXPECT_LT(in.TrackedContainers(), 10u);
}

TEST(RecycledValues, AValueNestedAHundredThousandDeepIsLetGoAndItsPartsServeAgain) {
    // Letting go of each level lets go of the next: taken apart one level at a time, not by
    // recursing once per level, and every part kept or freed exactly once.
    Interpreter in(R"(l = []
for i in range(1, 100000)
  l = [l, {"k": l, "s": "s" + str(i % 7)}]
end for
l = null
made = []
for i in range(1, 300)
  made.push {"i": i, "s": "t" + str(i)}
end for
print [len(made), made[0].i, made[-1].s, made[150].i + made[151].i])");
    EXPECT_EQ(QvTest::Run(in, 20.0).output, "[300, 1, \"t300\", 303]\n");
}

TEST(RecycledValues, ValuesOutliveTheThreadThatMadeThem) {
    Value map, text;
    std::thread worker([&] {
        Interpreter in(R"(for i in range(1, 50)
  junk = {"i": i, "s": "s" + str(i)}
end for
keep = {"name": "n" + str(7), "items": [1, "two"]})");
        ASSERT_EQ(in.RunUntilDone(), RunResult::Done);
        map = in.GetGlobal("keep");
        text = map.MapGet("name");
    });
    worker.join();
    // The worker's stock is gone with it; what it handed over is whole and let go here.
    Interpreter in("junk = {\"a\": \"b\" + str(1)}\nother = \"n\" + str(8)");
    ASSERT_EQ(in.RunUntilDone(), RunResult::Done);
    EXPECT_EQ(text.Text(), "n7");
    EXPECT_EQ(map.MapGet("items").ListItem(1).Text(), "two");
    map = Value();
    text = Value();
    Interpreter again("x = {\"n\": \"m\" + str(2)}");
    ASSERT_EQ(again.RunUntilDone(), RunResult::Done);
    EXPECT_EQ(again.GetGlobal("x").MapGet("n").Text(), "m2");
}

} // namespace
