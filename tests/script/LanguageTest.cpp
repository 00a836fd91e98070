// Table of scripts with the output they must print, one group per language area.
#include "ScriptRunner.h"
#include "tests/support/ScriptWorkload.h"

#include <gtest/gtest.h>

namespace {

// One row of a table. The members are plain pointers to string literals, so copying a row into the
// test parameters copies no text and the text stays valid for the whole run. The last member
// defaults to null, which lets rows that check no globals stop after three strings.
struct Case {
    // Becomes the last part of the test's name, so it must hold letters, digits and underscores
    // only and be unique within its table. Two tables may share a name, as IndexOf does for
    // strings and lists, because each table is instantiated under its own prefix.
    const char* name;
    const char* source;
    // The complete text expected, compared for equality, including the newline that ends each
    // print. Compile and runtime errors arrive in the same text, so a failing script is described
    // by its earlier prints followed by the error message. A script that prints nothing has an
    // empty string here.
    const char* output;
    // Optional "name=value" lines, value in list notation (strings quoted), checked after the run.
    const char* globals = nullptr;
};

// GoogleTest finds this overload through the namespace of Case and uses it when it shows a
// parameter. It has to stay in that namespace; without it the parameter would be shown as raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Carries no state of its own. Every table of Case rows is instantiated on this one fixture, so
// the single test body below runs once for each row of each table.
class Language : public ::testing::TestWithParam<Case> {};

// Runs the row's script in an interpreter of its own, compares the output, then reads the globals
// back from that same interpreter. A wrong output does not end the test, so a failing row still
// reports its globals as well.
TEST_P(Language, PrintsExpectedOutput) {
    const Case& c = GetParam();
    MiniScript::Interpreter in(c.source);
    QvTest::Outcome o = QvTest::Run(in);
    EXPECT_EQ(o.output, c.output) << "script:\n" << c.source;
    // Null means nothing more to check. An empty string would have the same effect, because the
    // loop below would not run at all.
    if (!c.globals) return;
    std::string expected = c.globals;
    size_t pos = 0;
    // Cuts the text at newlines. For "x=1\ny=5", which is 7 characters long, the first round finds
    // the newline at 3 and takes "x=1"; the second starts at 4, finds none and takes "y=5"; pos
    // then becomes 8 and the loop ends.
    while (pos < expected.size()) {
        size_t end = expected.find('\n', pos);
        // The last line has no newline after it. If end stayed at npos, the step to end + 1 would
        // wrap round to 0 and the loop would start again from the first line without end.
        if (end == std::string::npos) end = expected.size();
        std::string line = expected.substr(pos, end - pos);
        // Only the first '=' separates name from value, so the value itself may contain more of
        // them. Nothing is trimmed: a space beside the '=' would become part of the name or of the
        // expected value.
        size_t eq = line.find('=');
        // Ends this test at a line without '=', an empty line included. Going on would make eq + 1
        // wrap to 0 and take the whole line as both name and value, hiding the mistake in the
        // table behind a confusing mismatch.
        ASSERT_NE(eq, std::string::npos) << line;
        std::string name = line.substr(0, eq);
        // Compares the list notation, in which the string two reads as "two" with its quotes, and
        // a number 1 reads as 1. A global that was never set reads as null, so a row such as
        // "b=null" holds both for an unset name and for one set to null.
        EXPECT_EQ(in.GetGlobal(name).ToRepr(), line.substr(eq + 1)) << "global " << name;
        pos = end + 1;
    }
}

// Builds readable test names such as Numbers/Language.PrintsExpectedOutput/Addition, which can be
// picked with a filter. With GoogleTest's default naming the last part would be the row's index,
// which shifts whenever a row is inserted.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// Fixes how numbers print. Whole values show all their digits and no fraction, even 1e20; others
// are rounded to six decimals and lose trailing zeros, so 0.1+0.2 gives 0.3. Very small values and
// large ones with a fraction switch to an exponent of three digits. Power binds tighter than a
// leading minus and groups from the left: 2^3^2 is 8^2 = 64. The remainder takes the sign of the
// left operand, so -7 % 3 is -1.
const Case kNumbers[] = {
    {"Addition", "print 1+2", "3\n"},
    {"Division", "print 7/2", "3.5\n"},
    {"SixDecimals", "print 1/3", "0.333333\n"},
    {"TrailingZerosDropped", "print 0.1+0.2", "0.3\n"},
    {"WholeFloat", "print 3.0", "3\n"},
    {"LargeWhole", "print 1e20", "100000000000000000000\n"},
    {"Tiny", "print 1e-7", "1.000000E-007\n"},
    {"LargeFraction", "print 12345678901.5", "1.234568E+010\n"},
    {"NegativeFraction", "print -0.5", "-0.5\n"},
    {"Rounded", "print 123456.7891234", "123456.789123\n"},
    {"Infinity", "print 1/0", "Infinity\n"},
    {"NegativeZero", "print -0", "0\n"},
    {"Power", "print 2^10", "1024\n"},
    {"PowerBeforeNegation", "print -2^2", "-4\n"},
    {"PowerLeftToRight", "print 2^3^2", "64\n"},
    {"ModuloKeepsSign", "print 10 % 3; print -7 % 3", "1\n-1\n"},
    {"Precedence", "print 2 + 3 * 4 - 6 / 2", "11\n"},
    {"Parentheses", "print((2 + 3) * 4); x = (1 + 1) * (2 + 1); print x; print (1 + 2) * 3", "20\n6\n9\n"},
    {"Exponent", "print 1.5e3 + .5", "1500.5\n"},
    {"NullCountsAsZero", "x = null; print 3 + x", "3\n"},
    {"TrueFalse", "print true + true + false", "2\n"},
};
// A table is tested only through a line like this one; a new table without its own instantiation
// would add no tests. The first argument is the prefix in the test names and must differ from the
// other prefixes used with this fixture.
INSTANTIATE_TEST_SUITE_P(Numbers, Language, ::testing::ValuesIn(kNumbers), CaseName);

// Positions count characters, not bytes: "héllo" has length 5 and its slice [1:3] is "él".
// Repeating by a fraction keeps part of the text: "abc" * 2.5 is 7.5 characters, cut to the 7 of
// abcabca. The second argument of indexOf is the position after which the search starts, so
// looking for "l" in "hello" after 2 gives 3. Split with a count of 2 yields two parts, the last
// holding the uncut rest. Text that val can't read as a number gives 0.
const Case kStrings[] = {
    {"Concatenate", R"(s = "Hello"; print s + " " + "World")", "Hello World\n"},
    {"NumberJoinsText", R"(print "a" + 1; print 1.5 + "b")", "a1\n1.5b\n"},
    {"Repeat", R"(print "ab" * 3)", "ababab\n"},
    {"RepeatFraction", R"(print "abc" * 2.5)", "abcabca\n"},
    {"Divide", R"(print "abcdef" / 2)", "abc\n"},
    {"SubtractSuffix", R"(print "hello.txt" - ".txt"; print "hello" - "x")", "hello\nhello\n"},
    {"QuoteEscape", R"(print "He said ""hi""")", "He said \"hi\"\n"},
    {"IndexNegative", R"(s = "hello"; print s[0] + s[-1])", "ho\n"},
    {"Slices", R"(s = "hello"; print s[1:3]; print s[:2]; print s[-3:]; print s[3:1] == "")", "el\nhe\nllo\n1\n"},
    {"Unicode", R"(s = "héllo"; print len(s); print s[1]; print s[1:3])", "5\né\nél\n"},
    {"Compare", R"(print "abc" < "abd"; print "b" > "abc"; print "a" == "a")", "1\n1\n1\n"},
    {"UpperLower", R"(print "Hello".upper + "Hello".lower)", "HELLOhello\n"},
    {"UpperLowerBeyondAscii", R"(print "éçà ñ ÿ ł".upper; print "ÉÇÀ Ñ Ÿ Ł".lower; print "αβγ жя".upper)",
     "ÉÇÀ Ñ Ÿ Ł\néçà ñ ÿ ł\nΑΒΓ ЖЯ\n"},
    {"Split", R"(print "a,b,c".split(","); print "a b  c".split; print "abc".split(""))",
     "[\"a\", \"b\", \"c\"]\n[\"a\", \"b\", \"\", \"c\"]\n[\"a\", \"b\", \"c\"]\n"},
    {"SplitMaxCount", R"(print "a,b,c,d".split(",", 2))", "[\"a\", \"b,c,d\"]\n"},
    {"IndexOf", R"(print "hello".indexOf("l"); print "hello".indexOf("l", 2); print "hello".indexOf("z"))",
     "2\n3\nnull\n"},
    {"Replace", R"(print "hello".replace("l", "L"); print "hello".replace("l", "L", 1))", "heLLo\nheLlo\n"},
    {"Remove", R"(print "hello".remove("l"))", "helo\n"},
    {"Insert", R"(print "abc".insert(1, "X"); print "abc".insert(-1, "Z"))", "aXbc\nabcZ\n"},
    {"Val",
     R"(print val("3.5") + 1; print val(" 12 "); print val("x"); print val("-2e3"); print val("0x10"); print val("inf"))",
     "4.5\n12\n0\n-2000\n0\n0\n"},
    {"Str", R"(print str(5) + str([1, "a"]) + str(null))", "5[1, \"a\"]\n"},
    {"CodeChar", R"(print code("A"); print char(66); print char(233))", "65\nB\né\n"},
    {"Values", R"(print "abc".values; print "abc".indexes)", "[\"a\", \"b\", \"c\"]\n[0, 1, 2]\n"},
    {"HasIndex", R"(print "abc".hasIndex(2); print "abc".hasIndex(3); print "abc".hasIndex(-3))", "1\n0\n1\n"},
    {"Len", R"(print len("abc"); print "".len; print len(null))", "3\n0\nnull\n"},
    {"SliceFunction", R"(print slice("hello", 1, -1))", "ell\n"},
};
// The raw strings above end at the first closing parenthesis that is directly followed by a quote.
// A new script containing that pair, such as a parenthesis inside a quoted string just before its
// closing quote, needs a delimiter of its own or an ordinary escaped literal.
INSTANTIATE_TEST_SUITE_P(Strings, Language, ::testing::ValuesIn(kStrings), CaseName);

// Assigning a list shares it, while the slice a[:] makes a new one: pushing to b changes a,
// pushing to c does not. Mixed lists sort numbers before strings, and a second argument of 0 to
// sort reverses the order. Without a step, range counts down when the end lies below the start,
// and range(3) runs from 3 to 0; range(1, 0, 1) is empty because its step leads away from the end.
// Shuffling has no fixed result, so that row compares only sum and length.
const Case kLists[] = {
    {"PushAndPrint", "a = [1, 2, 3]; a.push 4; print a", "[1, 2, 3, 4]\n"},
    {"IndexAndSlice", "a = [1, 2, 3, 4]; print a[-1]; print a[1:3]; print a[:-2]", "4\n[2, 3]\n[1, 2]\n"},
    {"Assign", "a = [1, 2, 3]; a[0] = 10; a[-1] = 30; print a", "[10, 2, 30]\n"},
    {"ConcatRepeat", "print [1, 2] + [3]; print [1, 2] * 2; print [1, 2, 3, 4] / 2",
     "[1, 2, 3]\n[1, 2, 1, 2]\n[1, 2]\n"},
    {"Sort", R"(print [3, 1, 2].sort; print ["b", "a", 3].sort; print [1, 3, 2].sort(null, 0))",
     "[1, 2, 3]\n[3, \"a\", \"b\"]\n[3, 2, 1]\n"},
    {"SortByKey", R"(l = [{"n": 2}, {"n": 1}]; l.sort "n"; print l)", "[{\"n\": 1}, {\"n\": 2}]\n"},
    {"SumJoin", R"(print [1, 2, 3].sum; print [1, 2, 3].join("-"); print [1, "a"].join)", "6\n1-2-3\n1 a\n"},
    {"IndexOf", "print [1, 2, 3, 2].indexOf(2); print [1, 2, 3, 2].indexOf(2, 1); print [1].indexOf(5)",
     "1\n3\nnull\n"},
    {"RemoveInsert", "a = [1, 2, 3]; a.remove 0; print a; a.insert 0, 5; a.insert -1, 9; print a",
     "[2, 3]\n[5, 2, 3, 9]\n"},
    {"PopPull", "a = [1, 2, 3]; print a.pop; print a.pull; print a; print [].pop", "3\n1\n[2]\nnull\n"},
    {"SharedReference", "a = [1]; b = a; b.push 2; print a; c = a[:]; c.push 3; print a", "[1, 2]\n[1, 2]\n"},
    {"DeepEquality", "print [1, [2, 3]] == [1, [2, 3]]; print [1, 2] == [2, 1]; print [1] != [1]", "1\n0\n0\n"},
    {"Range", "print range(1, 5); print range(5, 1); print range(0, 10, 3); print range(3); print range(1, 0, 1)",
     "[1, 2, 3, 4, 5]\n[5, 4, 3, 2, 1]\n[0, 3, 6, 9]\n[3, 2, 1, 0]\n[]\n"},
    {"ReplaceInPlace", "a = [1, 2, 1]; a.replace 1, 9; print a", "[9, 2, 9]\n"},
    {"LenIndexes", "print len([]); print [5, 6].indexes; print [5, 6].hasIndex(-2)", "0\n[0, 1]\n1\n"},
    {"Nested", "a = [[1, 2], [3, 4]]; a[1][0] = 30; print a[1]; print a[0][-1]", "[30, 4]\n2\n"},
    {"MultiLineLiteral", "a = [1,\n  2,\n  3]\nprint a.len", "3\n"},
    {"Shuffle", "a = range(1, 20); b = a[:]; a.shuffle; print a.sum == b.sum; print a.len", "1\n20\n"},
    {"NullInside", "print [null, \"x\", 1.5]", "[null, \"x\", 1.5]\n"},
    {"TrailingComma", "print [1, 2,]; print {\"a\": 1,}", "[1, 2]\n{\"a\": 1}\n"},
    {"SortWithNaN", "l = [2, 0/0, 1]; l.sort; print l[0] + l[1]", "3\n"},
    {"DeepNestingIsFreed", "a = []\nfor i in range(1, 200000)\n  a = [a]\nend for\na = 0\nprint \"freed\"", "freed\n"},
};
// Two rows guard against less obvious trouble. DeepNestingIsFreed wraps a list 200000 times and
// then drops the outermost one; releasing it with one native call per level could exhaust the
// stack before "freed" is printed. SortWithNaN sorts a value that compares as unequal even to
// itself; the row adds the first two elements and expects 1 + 2 = 3, so the NaN must have ended up
// last.
INSTANTIATE_TEST_SUITE_P(Lists, Language, ::testing::ValuesIn(kLists), CaseName);

// Maps print and iterate in the order in which keys were added, and a key that was removed and set
// again moves to the end: a, b, c becomes a, c, d, b after removing b, adding d and setting b
// again. The number 1 and the text "1" are different keys, while a list used as a key is found by
// its content, so a newly built [1] reaches the same entry. In a merge the right-hand value wins.
const Case kMaps[] = {
    {"DotAndBracket", R"(m = {"a": 1, "b": 2}; print m.a + m["b"])", "3\n"},
    {"AddKey", R"(m = {"a": 1}; m.c = 3; m["d"] = 4; print m; print m.len)", "{\"a\": 1, \"c\": 3, \"d\": 4}\n3\n"},
    {"Nested", R"(m = {}; m.inner = {}; m.inner.val = 7; print m.inner.val; print m["inner"]["val"])", "7\n7\n"},
    {"LiteralMember", R"(print {"x": {"y": 5}}.x.y)", "5\n"},
    {"Merge", R"(print {"a": 1, "b": 1} + {"b": 2})", "{\"a\": 1, \"b\": 2}\n"},
    {"NumberKeys", R"(m = {1: "one", "1": "text"}; print m[1]; print m["1"])", "one\ntext\n"},
    {"Functions", R"(m = {"a": 1, "b": 2}; print m.hasIndex("a"); print m.indexes; print m.values; print m.indexOf(2))",
     "1\n[\"a\", \"b\"]\n[1, 2]\nb\n"},
    {"Remove", R"(m = {"a": 1, "b": 2}; print m.remove("a"); print m.remove("zz"); print m)", "1\n0\n{\"b\": 2}\n"},
    {"Iterate", R"(for kv in {"a": 1, "b": 2}; print kv.key + "=" + kv.value; end for)", "a=1\nb=2\n"},
    {"Equality", R"(print {"a": [1]} == {"a": [1]}; print {"a": 1} == {"a": 2})", "1\n0\n"},
    {"PushSum", R"(m = {}; m.push "k"; print m; m.x = 5; print m.sum)", "{\"k\": 1}\n6\n"},
    {"MultiLineLiteral", "m = {\n \"a\": 1,\n \"b\": 2\n}\nprint m.b", "2\n"},
    // Maps of a few keys are searched in order; past that they get a slot table.
    {"GrowsPastFewKeys",
     "m = {}\nfor i in range(1, 20)\n  m[\"k\" + i] = i\nend for\nprint m.len\nprint m.k1 + m.k8 + m.k9 + m.k20\nprint "
     "m.indexes[:10]",
     "20\n38\n[\"k1\", \"k2\", \"k3\", \"k4\", \"k5\", \"k6\", \"k7\", \"k8\", \"k9\", \"k10\"]\n"},
    {"RemoveAndAddKeepOrder",
     R"(m = {"a": 1, "b": 2, "c": 3}; m.remove "b"; m.d = 4; m.b = 5; print m; print m.hasIndex("b"); m.remove "a"; print m.indexes)",
     "{\"a\": 1, \"c\": 3, \"d\": 4, \"b\": 5}\n1\n[\"c\", \"d\", \"b\"]\n"},
    {"ManyRemovalsWhileSmall",
     "m = {}\nfor i in range(1, 30)\n  m[i] = i\n  if i > 2 then m.remove i - 2\nend for\nprint m\nprint m.len",
     "{29: 29, 30: 30}\n2\n"},
    {"MixedKeyKinds",
     R"(m = {1: "n", "1": "s", null: "z", [1]: "l"}; print m[1] + m["1"] + m[null] + m[[1]]; print m.len)",
     "nszl\n4\n"},
};
// ManyRemovalsWhileSmall sends 30 keys through a map that never holds more than three. From i = 3
// on, each round adds key i and removes i - 2; the last one adds 30 and removes 28, leaving 29 and
// 30. Places freed by removals therefore have to be handled although the map stays small.
// GrowsPastFewKeys reads keys 1, 8, 9 and 20, whose values add up to 38, so that entries from
// before and after the growth are both looked up.
INSTANTIATE_TEST_SUITE_P(Maps, Language, ::testing::ValuesIn(kMaps), CaseName);

// Any nonzero number, even 0.5, makes a condition true, and an empty string makes it false. In
// WhileBreakContinue the test for even numbers comes first, so 8 is skipped and the loop ends at
// 9, after printing 1, 3, 5 and 7. ForContinue skips numbers with a remainder and adds 3 + 6 + 9 =
// 18. A line ending in an operator or comma continues on the next. A return outside any function
// ends the script without an error.
const Case kControl[] = {
    {"IfBlocks", R"(for x in [1, 5, 10]
  if x < 3 then
    print "small"
  else if x < 8 then
    print "medium"
  else
    print "large"
  end if
end for)",
     "small\nmedium\nlarge\n"},
    {"OneLineIf", R"(x = 5; if x > 3 then print "big" else print "small"
if x < 3 then print "never")",
     "big\n"},
    {"OneLineElseIf", R"(x = 2; if x == 1 then print "one" else if x == 2 then print "two" else print "many")",
     "two\n"},
    {"FuzzyCondition", R"(if 0.5 then print "yes"
if "" then print "no" else print "empty")",
     "yes\nempty\n"},
    {"WhileBreakContinue", R"(i = 0
while true
  i += 1
  if i % 2 == 0 then continue
  if i > 7 then break
  print i
end while)",
     "1\n3\n5\n7\n"},
    {"ForString", R"(for c in "abc"; print c; end for)", "a\nb\nc\n"},
    {"NestedBreak", R"(for i in range(1, 3)
  for j in range(1, 3)
    if j > i then break
    print i * 10 + j
  end for
end for)",
     "11\n21\n22\n31\n32\n33\n"},
    {"ForContinue", R"(s = 0
for i in range(1, 10)
  if i % 3 then continue
  s += i
end for
print s)",
     "18\n"},
    {"EmptyLoops", R"(for x in []; print x; end for
while false; print 1; end while
print "done")",
     "done\n"},
    {"LoopVariableRemains", "for i in range(1, 3); end for; print i", "3\n", "i=3"},
    {"CommentsAndSemicolons", "x = 1 // one\n// whole line\ny = 2; z = 3; print x + y + z // six", "6\n"},
    {"LineContinuation", "x = 1 +\n  2 *\n  3\nprint x\nprint(x,\n  \"\")", "7\n7\n"},
    {"PrintNothing", "print", "\n"},
    {"ReturnAtTopLevel", "print 1\nreturn\nprint 2", "1\n"},
};
// NestedBreak shows that break leaves the inner loop alone: for i = 1 it prints 11 and stops at j
// = 2, then the outer loop goes on with i = 2 and prints 21 and 22. LoopVariableRemains also
// checks the global, since the loop variable keeps its last value once the loop is over.
INSTANTIATE_TEST_SUITE_P(Control, Language, ::testing::ValuesIn(kControl), CaseName);

const Case kLogic[] = {
    {"Boolean", "print true and false; print true or false; print not true", "0\n1\n0\n"},
    {"Fuzzy", "print 0.8 or 0.5; print 0.5 and 0.5; print not 0.3; print not 2", "0.9\n0.25\n0.7\n0\n"},
    {"NonNumbers", R"(print "a" and [1]; print "" or {}; print not "")", "1\n0\n1\n"},
    {"ShortCircuit", R"(f = function
  print "called"
  return 1
end function
x = 0 and f
y = 1 or f
print x + y)",
     "1\n"},
    {"Chained", "print 1 < 2 < 3; print 3 > 2 > 2; print 1 < 3 > 2; print 1 == 1 == 1", "1\n0\n1\n1\n"},
    {"Equality", R"(print null == null; print 1 == "1"; print 0 == null; print 2 != 3)", "1\n0\n0\n1\n"},
    {"IsaTypes",
     R"(print [5 isa number, "a" isa string, [] isa list, {} isa map, @print isa funcRef, null isa number, null isa null])",
     "[1, 1, 1, 1, 1, 0, 1]\n"},
};
// A chain of comparisons tests each neighbouring pair: 1 < 3 > 2 means 1 < 3 and 3 > 2, while 3 >
// 2 > 2 fails on its second pair. Equality doesn't convert types: 0 == null is 0, although
// addition treats null as zero.
INSTANTIATE_TEST_SUITE_P(Logic, Language, ::testing::ValuesIn(kLogic), CaseName);

// Naming a function calls it, and @ takes the function itself, so h = @g followed by print h
// prints the result 42. Assignment in a function makes a local unless it goes through globals or
// outer: in LocalsAndGlobals the local x is 2, the result 2 + 2 = 4, and the global x stays 1.
// Until a local is assigned, its name still reads the global, as the "global/local" row shows.
// OuterAndClosure reaches 3 because the three calls of c share the count of one makeCounter call.
const Case kFunctions[] = {
    {"Defaults", R"(f = function(a, b=10)
  return a + b
end function
print f(1); print f(1, 2))",
     "11\n3\n"},
    {"Recursion", R"(fact = function(n)
  if n <= 1 then return 1
  return n * fact(n - 1)
end function
print fact(10))",
     "3628800\n"},
    {"CallWithoutParentheses", R"(g = function
  return 42
end function
print g + 1
show = function(a, b)
  print a + b
end function
show 2, 3
show (4, 5)
print show(1, 1) == null)",
     "43\n5\n9\n2\n1\n"},
    {"AddressOf", R"(g = function
  return 42
end function
h = @g
print h
print @h == @g
print refEquals(@h, @g))",
     "42\n1\n1\n"},
    {"FunctionValueInList", R"(l = [@sqrt]; print l[0](16))", "4\n"},
    {"LocalsAndGlobals", R"(x = 1
f = function
  x = 2
  globals.y = 5
  return x + locals.x
end function
print f; print x; print y)",
     "4\n1\n5\n", "x=1\ny=5"},
    {"ReadsGlobals", R"(base = 100
f = function(a)
  return base + a
end function
print f(1))",
     "101\n"},
    {"OuterAndClosure", R"(makeCounter = function
  count = 0
  inc = function
    outer.count = outer.count + 1
    return count
  end function
  return @inc
end function
c = makeCounter
c; c
print c)",
     "3\n"},
    {"NoReturnIsNull", R"(f = function
end function
print f == null)",
     "1\n"},
    {"ParameterShadowing", R"(a = 1
f = function(a)
  a = a * 2
  return a
end function
print f(5); print a)",
     "10\n1\n"},
    {"GlobalReadUntilLocalAssigned", R"(x = "global"
f = function
  a = x
  x = "local"
  return a + "/" + x
end function
print f; print x)",
     "global/local\nglobal\n", "x=\"global\"\na=null"},
    {"LoopsInsideFunction", R"(g = function(n)
  total = 0
  for i in range(1, n)
    if i % 2 then continue
    total += i
  end for
  while total > 100
    total -= 100
  end while
  return total
end function
print g(10); print g(20))",
     "30\n10\n"},
    {"SelfOutsideMethodIsUndefined", R"(h = function
  return self
end function
print h)",
     "Runtime Error: Undefined Identifier: 'self' is unknown in this context [line 2]\n"},
    {"LocalsMapInFunction", R"(f = function(a)
  b = 2
  locals["c"] = 3
  return a + b + c + locals.len
end function
print f(1))",
     "9\n"},
    {"PrintFunction", R"(f = function(a, b=2, c="x")
end function
print @f)",
     "FUNCTION(a, b=2, c=\"x\")\n"},
};
// LocalsMapInFunction adds a variable through the locals map and reads it back by name: a, b and c
// are 1, 2 and 3, and locals.len counts those three, so the sum is 9. A function that falls off
// its end gives null. SelfOutsideMethodIsUndefined holds because no variable called self exists
// anywhere in that script.
INSTANTIATE_TEST_SUITE_P(Functions, Language, ::testing::ValuesIn(kFunctions), CaseName);

// An object made with new is a map whose __isa entry is its class. Reads go on to the class when
// the object lacks the key, but writes stay in the object, so bumping c twice leaves Counter.n at
// 0. A super call keeps the current self: with s.v = 4, s.get(1) is (4 + 1) * 10 = 50. In
// ThreeLevelSuper, super has to be taken from the class in which the running method was found;
// taken from the object it would lead B's method back to itself instead of to A.
const Case kClasses[] = {
    {"InheritanceAndSuper", R"(Animal = {"sound": "..."}
Animal.speak = function
  return self.name + " says " + self.sound
end function
Dog = new Animal
Dog.sound = "woof"
Dog.speak = function
  return super.speak + "!"
end function
d = new Dog
d.name = "Rex"
print d.speak
print d isa Dog
print d isa Animal
print Animal isa Dog
print d.__isa == Dog)",
     "Rex says woof!\n1\n1\n0\n1\n"},
    {"MethodWithArguments", R"(Point = {"x": 0, "y": 0}
Point.plus = function(other)
  p = new Point
  p.x = self.x + other.x
  p.y = self.y + other.y
  return p
end function
a = new Point; a.x = 1; a.y = 2
b = a.plus(a)
print b.x + "," + b.y)",
     "2,4\n"},
    {"SelfFieldUpdate", R"(Counter = {"n": 0}
Counter.bump = function
  self.n = self.n + 1
end function
c = new Counter
c.bump; c.bump
print c.n; print Counter.n)",
     "2\n0\n", "c={\"__isa\": {\"n\": 0, \"bump\": FUNCTION()}, \"n\": 2}"},
    {"SuperWithArgumentsAndDefaults", R"(Base = {"v": 1}
Base.get = function(extra=0)
  return self.v + extra
end function
Sub = new Base
Sub.get = function(extra=0)
  return super.get(extra) * 10
end function
s = new Sub
s.v = 4
print s.get(1); print s.get)",
     "50\n40\n"},
    {"ThreeLevelSuper", R"(A = {}
A.name = function
  return "A"
end function
B = new A
B.name = function
  return "B" + super.name
end function
C = new B
C.name = function
  return "C" + super.name
end function
print (new C).name)",
     "CBA\n"},
    {"TypeMapExtension", R"(string.shout = function
  return self.upper + "!"
end function
print "hi".shout)",
     "HI!\n"},
    {"MapFallsBackToMapFunctions", R"(m = {"a": 1}; print m.len; print m.hasIndex("a"))", "1\n1\n"},
};
// TypeMapExtension adds a function to the table named string, after which a string literal can
// call it with itself as self. In the last row, len and hasIndex are not keys of the map, so both
// lookups must go on to the functions shared by all maps.
INSTANTIATE_TEST_SUITE_P(Classes, Language, ::testing::ValuesIn(kClasses), CaseName);

// Functions that keep their variables in slots get slots for self and super only when they name
// them; called as methods, with super or with a variable of that name, they behave as any other.
const Case kMethodSlots[] = {
    {"MethodNamingNeitherSelfNorSuper", R"(m = {"k": 3}
m.twice = function(x)
  y = x * 2
  return y
end function
m.none = function
  return 5
end function
print m.twice(4); print m.none; print m["twice"](1))",
     "8\n5\n2\n"},
    {"MethodNamingOnlySuper", R"(A = {}
A.f = function(x)
  return x + 1
end function
B = new A
B.f = function(x)
  return super.f(x) * 10
end function
print (new B).f(2))",
     "30\n"},
    {"SuperCallOfMethodWithoutSelf", R"(A = {}
A.f = function(x)
  return x * 3
end function
B = new A
B.f = function(x)
  return super.f(x) + self.k
end function
b = new B
b.k = 1
print b.f(2))",
     "7\n"},
    {"SelfFirstParameterCalledPlainly", R"(f = function(self, y)
  return self + y
end function
m = {"v": 2, "f": @f}
print f(1, 2); print m.f(5) isa map)",
     "3\n0\n"},
    {"VariableNamedSelfInPlainFunction", R"(f = function(x)
  self = x * 2
  return self + 1
end function
print f(3))",
     "7\n"},
    {"SelfReadInPlainCallLooksOutward", R"(f = function
  return self
end function
self = "g"
print f
m = {"f": @f}
print m.f == m)",
     "g\n1\n"},
};
// SelfFirstParameterCalledPlainly needs both readings of one function: f(1, 2) fills self and y in
// order, while m.f(5) puts the map into self and 5 into y. The last row runs a plain call and a
// method call of the same function: the first finds the global self, "g", and the second must
// return the map and not that global.
INSTANTIATE_TEST_SUITE_P(MethodSlots, Language, ::testing::ValuesIn(kMethodSlots), CaseName);

// Compound runs through 5, 8, 16, 15 and prints 5, then 25, then 25 % 7 = 4. The fourth column
// matters here because it shows that the result was stored back, not merely computed. In
// PlainAssignment the key in {a: b} is an expression, so the map holds the value of a, 1, and not
// the text "a". That script prints nothing, and only its globals are compared.
const Case kAssignment[] = {
    {"Compound", "x = 5; x += 3; x *= 2; x -= 1; x /= 3; print x; x ^= 2; print x; x %= 7; print x", "5\n25\n4\n",
     "x=4"},
    {"CompoundString", R"(s = "a"; s += "b"; s *= 2; print s)", "abab\n", "s=\"abab\""},
    {"CompoundMember", R"(m = {"n": 1}; m.n += 4; print m.n)", "5\n", "m={\"n\": 5}"},
    {"CompoundIndex", "l = [1, 2]; l[0] += 10; l[-1] *= 3; print l", "[11, 6]\n", "l=[11, 6]"},
    {"PlainAssignment", "a = 1; b = \"two\"; c = [a, b]; d = {a: b}; e = null; f = true", "",
     "a=1\nb=\"two\"\nc=[1, \"two\"]\nd={1: \"two\"}\ne=null\nf=1\nundefined=null"},
};
INSTANTIATE_TEST_SUITE_P(Assignment, Language, ::testing::ValuesIn(kAssignment), CaseName);

// Halves round to the even neighbour: -2.5 gives -2, 2.5 gives 2 and 3.5 gives 4. A negative
// number of places rounds to tens or hundreds, so 1250 with -2 is 12.5 hundreds, which becomes
// 1200. Without a base, log uses 10. Results that differ between machines or runs, such as random
// numbers and the time, are checked only by comparing two calls or by their range, so no exact
// value may be put in those rows.
const Case kIntrinsics[] = {
    {"Rounding",
     "print round(2.567, 2); print round(-2.5); print round(2.5); print round(3.5); print round(1250, -2); print "
     "floor(-1.5); print ceil(1.2)",
     "2.57\n-2\n2\n4\n1200\n-2\n2\n"},
    {"Basic", "print abs(-3); print sign(-4); print sign(0); print sqrt(16)", "3\n-1\n0\n4\n"},
    {"Trigonometry", "print atan(1, 1) * 4; print sin(0) + cos(0); print tan(0); print asin(1) * 2; print acos(1)",
     "3.141593\n1\n0\n3.141593\n0\n"},
    {"Logarithm", "print log(100); print log(8, 2)", "2\n3\n"},
    {"Pi", "print pi", "3.141593\n"},
    {"Bits", "print bitAnd(12, 10); print bitOr(1, 2); print bitXor(3, 1)", "8\n3\n2\n"},
    {"RandomSeeded", "a = rnd(42); b = rnd(42); print a == b; r = rnd; print r >= 0 and r < 1", "1\n1\n"},
    {"Hash", R"(print hash("a") == hash("a"); print hash([1, 2]) == hash([1, 2]))", "1\n1\n"},
    {"Reflection", R"(print intrinsics.hasIndex("sin"); print version.hasIndex("miniscript"); print time >= 0)",
     "1\n1\n1\n"},
    {"StackTrace", R"(f = function
  return stackTrace
end function
print f.len >= 2)",
     "1\n"},
    {"PrintDelimiter", R"(print "a", "-")", "a-\n"},
};
INSTANTIATE_TEST_SUITE_P(Intrinsics, Language, ::testing::ValuesIn(kIntrinsics), CaseName);

// Loads, operations and stores that usually run as one step must give the same results when
// an operand is not a plain number, a slot is not set yet or a loaded value is a function.
const Case kCombinedSteps[] = {
    {"OperandChangesTypeInLoop", "for x in [1, \"a\", 2]\n  y = x + 1\n  print y\nend for", "2\na1\n3\n"},
    {"SlotOperandChangesType",
     "f = function(v)\n  w = v * 2\n  return w\nend function\nprint f(3)\nprint f(\"ab\")\nprint f([1])",
     "6\nabab\n[1, 1]\n"},
    {"ComparisonJumpOnString",
     "f = function(x)\n  if x < 3 then return \"small\"\n  return \"big\"\nend function\nprint f(1)\nprint f(5)\nprint "
     "f(\"a\")",
     "small\nbig\nbig\n"},
    {"StackOperandNotANumber", "s = \"n\"\nk = 2\nprint s + k\nprint 3 - k\nprint [1] + [k]", "n2\n1\n[1, 2]\n"},
    {"PairLoadCallsFunction",
     "g = function\n  return 5\nend function\nh = function(p)\n  return [p, g, p]\nend function\na = 7\nprint [a, "
     "g]\nprint h(2)",
     "[7, 5]\n[2, 5, 2]\n"},
    {"PairLoadOfUnsetSlotLooksOutward", "f = function\n  r = [k, 1]\n  k = 2\n  return r\nend function\nk = 9\nprint f",
     "[9, 1]\n"},
    {"BinaryOnUnsetSlotLooksOutward",
     "n = 10\nf = function\n  m = n + 1\n  n = 3\n  return [m, n]\nend function\nprint f\nprint n", "[11, 3]\n10\n"},
    {"ReturnOfUnsetSlotLooksOutward", "f = function\n  if 0 then z = 1\n  return z\nend function\nz = 4\nprint f",
     "4\n"},
    {"ReturnOfSlotCallsFunction",
     "five = function\n  return 5\nend function\nf = function\n  k = @five\n  return k\nend function\nprint f", "5\n"},
    {"StoredResultKeepsReference", "f = function(a)\n  b = a + [2]\n  a.push 3\n  return b\nend function\nprint f([1])",
     "[1, 2]\n"},
    {"ReturnedOperationResult",
     "f = function(a, b)\n  return a * b\nend function\ng = function(a)\n  return a + 1\nend function\nprint f(2, "
     "3)\nprint f(\"ab\", "
     "2)\nprint g(1)\nprint g(\"x\")\nprint g(f(2, 2))",
     "6\nabab\n2\nx1\n5\n"},
    {"RecursionThroughCombinedSteps",
     "fib = function(n)\n  if n < 2 then return n\n  return fib(n - 1) + fib(n - 2)\nend function\nprint fib(15)",
     "610\n"},
    {"UndefinedInBinaryReportsItsLine", "x = 1\ny = nope + 1",
     "Runtime Error: Undefined Identifier: 'nope' is unknown in this context [line 2]\n"},
    {"UndefinedInPairReportsItsLine", "x = 1\n\nprint [1, nope]",
     "Runtime Error: Undefined Identifier: 'nope' is unknown in this context [line 3]\n"},
    // Standard functions are found through the lookup caches until a script takes the name.
    {"StandardFunctionReassignedAtTopLevel",
     "for i in range(1, 3)\n  print cos(0) + i\n  if i == 2 then\n    cos = function(x)\n      return 10\n    end "
     "function\n  end if\nend for\nprint cos(0)",
     "2\n3\n13\n10\n"},
    {"StandardFunctionReassignedSeenInsideFunction",
     "f = function(x)\n  return sqrt(x) + 1\nend function\nprint f(16)\nsqrt = function(x)\n  return -x\nend "
     "function\nprint f(16)\nsqrt = @abs\nprint f(-4)",
     "5\n-15\n5\n"},
    {"StandardFunctionShadowedByLocal",
     "f = function\n  sin = 3\n  return sin * 2\nend function\nprint f\nprint sin(0)", "6\n0\n"},
    {"FieldOfTemporaryMap", R"(print {"k": [1, 2]}.k; m = {"a": {"b": "c"}}; m = m.a; print m; print m.b)",
     "[1, 2]\n{\"b\": \"c\"}\nc\n"},
    {"FieldThatIsAFunctionIsCalled",
     "m = {}\nm.f = function\n  return 7\nend function\nm.g = function(self)\n  return self.v\nend "
     "function\nm.v = 3\nprint m.f\nprint m.g\nh = @m.f\nprint h",
     "7\n3\n7\n"},
    {"FieldFromClassAfterOwnFields",
     "A = {\"x\": 1, \"y\": 2}\nb = new A\nb.y = 5\nfor i in range(1, 2)\n  print b.x + b.y\nend for", "6\n6\n"},
    {"ModuloOfWholeAndOtherNumbers",
     "print 7 % 3; print -7 % 3; print 7 % -3; print 7.5 % 2; print 0 % 5; print 1e300 % 7 == 1e300 % 7; print 5 % "
     "0; print 9007199254740993 % 2",
     "1\n-1\n1\n1.5\n0\n1\nNaN\n0\n"},
    {"ModuloByZeroBelowOne", "print 5 % 0.5; print 2 % 0.75", "0\n0.5\n"},
    // Two loaded operands meeting in one operation, and one local copied into another.
    {"LocalsReassignedInLoop",
     "f = function(n)\n  a = 0; b = 1\n  for j in range(1, n)\n    c = a + b; a = b; b = c\n    if a * b > 100 then "
     "break\n  end for\n  return [a, b, c]\nend function\nprint f(20)\nprint f(3)",
     "[8, 13, 13]\n[2, 3, 3]\n"},
    {"MeetingOperandsChangeType",
     "f = function(x, y)\n  return [x * y, 2 * x, x < y]\nend function\nprint f(3, 4)\nprint f(\"ab\", 2)\nprint "
     "f(\"a\", \"b\")",
     "[12, 6, 1]\n[\"abab\", null, null]\n[null, null, 1]\n"},
    {"CopiedLocalKeepsReference",
     "f = function(a)\n  b = a\n  b.push 2\n  c = b\n  c = [9]\n  return [a, b, c]\nend function\nprint f([1])",
     "[[1, 2], [1, 2], [9]]\n"},
    {"CopyOfUnsetLocalLooksOutward",
     "g = 5\nf = function\n  h = g\n  g = 1\n  return [h, g]\nend function\nprint f\nprint g", "[5, 1]\n5\n"},
    {"CopyOfFunctionLocalCallsIt",
     "seven = function\n  return 7\nend function\nf = function\n  k = @seven\n  m = k\n  n = @k\n  return [m, "
     "n]\nend function\nr = f\nprint r[0]\nprint r[1]",
     "7\n7\n"},
    {"MeetingOperandsAtTopLevel",
     "a = 2; b = 3\nfor i in range(1, 3)\n  a = a * b\n  if a > b then print a - b\nend for", "3\n15\n51\n"},
    {"ClosureSeesOuterVariableReassignedInLoop",
     "mk = function\n  n = 1\n  f = function\n    return n * 10\n  end function\n  r = []\n  for i in range(1, "
     "3)\n    n = n + i\n    r.push f\n  end for\n  return r\nend function\nprint mk",
     "[20, 40, 70]\n"},
    {"MeetingOperandsNotNumbersReportLine",
     "f = function(x, y)\n  z = 1\n  return x - y\nend function\nprint f(1, 2)\nprint f({}, 2)\nprint f(1, [1])",
     "-1\nnull\nnull\n"},
    {"NegatingWrongTypeReportsItsLine",
     "f = function(a)\n  b = a\n\n  return -b\nend function\nprint f(2)\nprint f(\"s\")",
     "-2\nRuntime Error: Type Error: can't negate a string [line 4]\n"},
    {"FailingOperationOfMeetingSlotsReportsItsLine",
     "f = function(s, n)\n  z = 0\n  return s * n\nend function\nprint f(\"ab\", 2)\nprint f(\"ab\", 1e9)",
     "abab\nRuntime Error: Limit Exceeded: the result of the repetition would be too large [line 3]\n"},
    {"FailingOperationOfMeetingGlobalsReportsItsLine", "a = \"x\"\nb = 1e9\n\nc = a * b\nprint c",
     "Runtime Error: Limit Exceeded: the result of the repetition would be too large [line 4]\n"},
    {"UndefinedMeetingOperandReportsItsLine", "f = function(x)\n  y = x\n  return y * nope\nend function\nprint f(2)",
     "Runtime Error: Undefined Identifier: 'nope' is unknown in this context [line 3]\n"},
    // A field read straight off a variable: anything but a map's own field that is not to be called
    // runs the load and the field read one after the other, with their own errors and lines.
    {"FieldOfVariableThatIsNoMap", "s = \"abc\"\nprint s.len\nl = [1, 2]\nprint l.len\nn = null\n\nprint n.x",
     "3\n2\nRuntime Error: Null Reference: can't look up 'x' of null [line 7]\n"},
    {"FieldOfVariableFromItsClass",
     "A = {\"k\": 5}\nb = new A\nb.own = 1\nf = function(o)\n  return o.k + o.own\nend function\nprint f(b)\nprint "
     "b.k",
     "6\n5\n"},
    {"FieldOfVariableThatIsAFunctionIsCalledUnlessTaken",
     "m = {}\nm.f = function\n  return 7\nend function\ng = function(o)\n  return [o.f, @o.f == @m.f]\nend "
     "function\nprint g(m)\nprint m.f",
     "[7, 1]\n7\n"},
    {"FieldOfLocalNotYetSetLooksOutward",
     "x = {\"v\": 3}\nf = function\n  y = x.v\n  x = {\"v\": 4}\n  return [y, x.v]\nend function\nprint f\nprint x.v",
     "[3, 4]\n3\n"},
    // A standard method of a string or list runs on the value where it lies; what it does not
    // know (a script function put in the type's table, too many arguments) takes the general path.
    {"MethodsOfStringsAndListsTakeTheirDefaults",
     "l = [3, 1]\nl.push 2\nprint [l, l.indexOf(1), \"a b c\".split, \"a,b\".split(\",\"), \"ab\".upper + "
     "\"xy\".len]",
     "[[3, 1, 2], 1, [\"a\", \"b\", \"c\"], [\"a\", \"b\"], \"AB2\"]\n"},
    {"MethodAddedToTheListTableByTheScript",
     "list.twice = function(self)\n  return self + self\nend function\nl = [1]\nprint l.twice\nprint "
     "l.twice.len\nl.push 5\nprint l",
     "[1, 1]\n2\n[1, 5]\n"},
    {"MethodCalledWithTooManyArgumentsReportsItsLine", "l = []\n\nl.push 1, 2",
     "Runtime Error: Too Many Arguments [line 3]\n"},
    {"UnknownMethodsOfStringsAndListsReportTheirLines", "s = \"x\"\nl = []\nprint s.len\nl.nope 1",
     "1\nRuntime Error: Key Not Found: 'nope' not found in list [line 4]\n"},
    {"UnknownMethodOfAStringReportsItsLine", "s = \"x\"\n\nprint s.nope",
     "Runtime Error: Key Not Found: 'nope' not found in string [line 3]\n"},
    {"MissingFieldOfVariableReportsItsLine",
     "m = {\"a\": 1}\nf = function(o)\n  z = 0\n  return o.b\nend function\nprint m.a\nprint f(m)",
     "1\nRuntime Error: Key Not Found: 'b' not found in map [line 4]\n"},
};
// Blank lines and filler assignments in these scripts give the failing line a number its
// neighbours don't have, so an error reported for the wrong step shows up; keep them when editing.
// In ModuloByZeroBelowOne, cutting 0.5 to a whole number would turn the divisor into 0 and the
// result into NaN. 9007199254740993 is one above 2^53 and has no exact double; it becomes the even
// number below, so its remainder by 2 is 0. In LocalsReassignedInLoop, a * b first passes 100 at 8
// * 13, which ends the loop with [8, 13, 13].
INSTANTIATE_TEST_SUITE_P(CombinedSteps, Language, ::testing::ValuesIn(kCombinedSteps), CaseName);

// A lookup site remembers where a variable's value sits in its map: the map growing, shrinking or
// losing the key moves or removes that value, and the next lookup must find it afresh.
const Case kRememberedVariables[] = {
    {"GlobalReadWhileGlobalsGrow",
     "a = 1\nfor i in range(1, 20)\n  globals[\"g\" + i] = i\n  a = a + 1\nend for\nprint a\nprint g20 + g1",
     "21\n21\n"},
    {"GlobalRemovedAndSetAgain",
     "x = 5\nfor i in range(1, 3)\n  print x\n  globals.remove \"x\"\n  x = i * 10\nend for", "5\n10\n20\n"},
    {"GlobalRemovedThenRead", "x = 1\nfor i in range(1, 2)\n  print x\n  globals.remove \"x\"\nend for",
     "1\nRuntime Error: Undefined Identifier: 'x' is unknown in this context [line 3]\n"},
    {"GlobalMovedByRemovalOfOthers",
     "for i in range(1, 20)\n  globals[\"k\" + i] = i\nend for\nc = 7\nfor i in range(1, 15)\n  globals.remove \"k\" + "
     "i\n  c = c + 1\nend for\nprint c\nprint k16 + k20",
     "22\n36\n"},
    {"GlobalSetInFunctionReadAtTopLevel",
     "f = function(v)\n  globals.y = v\nend function\nfor i in range(1, 3)\n  f i * 2\n  print y\nend for",
     "2\n4\n6\n"},
    {"GlobalSeenInsideFunctionAfterRemovalAndReassignment",
     "g = 1\nf = function\n  return g * 10\nend function\nfor i in range(1, 3)\n  print f\n  globals.remove \"g\"\n  "
     "globals[\"h\" + i] = 0\n  g = i + 1\nend for",
     "10\n20\n30\n"},
    {"RecursionThroughReassignedGlobal",
     "f = function(n)\n  if n < 1 then return 0\n  return n + f(n - 1)\nend function\nprint f(4)\nold = @f\nf = "
     "function(n)\n  return 100\nend function\nprint old(3)",
     "10\n103\n"},
    {"FieldReadWhileMapLosesAndRegainsKeys",
     "m = {\"a\": 1, \"b\": 2}\nfor i in range(1, 3)\n  print m.b\n  m.remove \"a\"\n  m.a = i\n  m.b = m.b + 1\nend "
     "for",
     "2\n3\n4\n"},
    {"FieldReadAcrossMapsOfOtherLayouts",
     "a = {\"x\": 1, \"y\": 2}\nb = {\"y\": 3, \"x\": 4}\nc = {\"z\": 0, \"w\": 1, \"y\": 6}\nd = {\"x\": 1, \"y\": "
     "7}\nd.remove "
     "\"x\"\ne = {\"a\": 1, \"y\": 8}\ne.remove \"y\"\ne.y = 9\nf = {\"x\": 0}\nfor m in [a, b, c, a, d, e, c, f]\n  "
     "print "
     "m.y\nend for",
     "2\n3\n6\n2\n7\n9\n6\nRuntime Error: Key Not Found: 'y' not found in map [line 11]\n"},
};
// FieldReadAcrossMapsOfOtherLayouts sends eight maps through the single read m.y. The key is
// second in a, first in b and third in c, and in d and e a removal has come before it, so a
// position remembered from one map is wrong for the next; f has no y and must fail.
// RecursionThroughReassignedGlobal prints 103 because old still runs the first function, yet its
// inner call looks f up by name and gets the new one: 3 + 100.
INSTANTIATE_TEST_SUITE_P(RememberedVariables, Language, ::testing::ValuesIn(kRememberedVariables), CaseName);

const Case kErrors[] = {
    {"UnclosedParenthesis", "x = (1 + 2", "Compiler Error: got end of script where ')' is required [line 1]\n"},
    {"MissingEndIf", "if x then\n  print 1", "Compiler Error: 'if' without matching 'end if' [line 2]\n"},
    {"UnclosedString", "print \"abc", "Compiler Error: missing closing quote (\") [line 1]\n"},
    {"StrayEnd", "x = 1\nend while", "Compiler Error: 'end while' without matching block start [line 2]\n"},
    {"BreakOutsideLoop", "break", "Compiler Error: 'break' without open loop block [line 1]\n"},
    {"DoubleAssign", "x = = 2", "Compiler Error: got '=' where number, string, or identifier is required [line 1]\n"},
    {"NonLiteralDefault", "f = function(a=b)\nend function",
     "Compiler Error: parameter default must be a number, string or null [line 1]\n"},
    {"NestingTooDeep",
     "x = "
     "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1",
     "Compiler Error: code nested too deeply [line 1]\n"},
    {"BadCharacter", "x = 1 $ 2", "Compiler Error: unexpected character '$' [line 1]\n"},
    {"NothingRunsAfterCompileError", "x = 1\nprint (",
     "Compiler Error: got end of script where number, string, or identifier is required [line 2]\n", "x=null"},
    {"UndefinedIdentifier", "a = 1\nprint a\nb = foo\nc = 3",
     "1\nRuntime Error: Undefined Identifier: 'foo' is unknown in this context [line 3]\n", "a=1\nb=null\nc=null"},
    {"IndexOutOfRange", "a = [1]\nprint a[5]", "Runtime Error: Index Error (list index 5 out of range) [line 2]\n"},
    {"KeyNotFound", "m = {}\nprint m.zz", "Runtime Error: Key Not Found: 'zz' not found in map [line 2]\n"},
    {"TooManyArguments", "f = function(a)\nend function\nf 1, 2", "Runtime Error: Too Many Arguments [line 3]\n"},
    {"TooManyArgumentsToIntrinsic", "print sin(1, 2)", "Runtime Error: Too Many Arguments [line 1]\n"},
    {"NullMember", "x = null\nprint x.y", "Runtime Error: Null Reference: can't look up 'y' of null [line 2]\n"},
    {"StringsAreImmutable", "s = \"abc\"\ns[0] = \"x\"",
     "Runtime Error: Type Error: strings can't be changed; build a new one instead [line 2]\n"},
    {"StackOverflow", "f = function\n  return f\nend function\nf",
     "Runtime Error: Stack Overflow: too many nested calls [line 2]\n"},
    {"ErrorInsideFunction", "f = function(x)\n  return x.missing\nend function\nprint f({})",
     "Runtime Error: Key Not Found: 'missing' not found in map [line 2]\n"},
    {"NewNeedsMap", "x = new 5", "Runtime Error: Type Error: 'new' needs a map, not number [line 1]\n"},
    {"RangeStepZero", "print range(1, 2, 0)", "Runtime Error: range() step must not be 0 [line 1]\n"},
    {"RunawayStringGrowth", "s = \"x\"\nwhile true\n  s = s + s\nend while",
     "Runtime Error: Limit Exceeded: the string would be too long [line 3]\n"},
    {"RepeatTooLarge", "s = \"abc\" * 1e9",
     "Runtime Error: Limit Exceeded: the result of the repetition would be too large [line 1]\n"},
};
// The last two rows reach the size limits in different ways: one doubles a string in an endless
// loop until an addition is refused, the other asks for 3 * 1e9 characters in a single repetition.
// Both must end in a script error on their own line instead of using up the host's memory.
INSTANTIATE_TEST_SUITE_P(Errors, Language, ::testing::ValuesIn(kErrors), CaseName);

// Looks at the error as a host would, through the result and LastError, not through the printed
// text. The first line has run, the second fails on c, and the third is not reached, so a is 1 and
// d is null.
TEST(LanguageErrors, RuntimeErrorKeepsGlobalsSetSoFar) {
    MiniScript::Interpreter in("a = 1\nb = c\nd = 2");
    QvTest::Outcome o = QvTest::Run(in);
    EXPECT_EQ(o.result, MiniScript::RunResult::Error);
    EXPECT_EQ(in.GetGlobal("a").ToDouble(), 1);
    EXPECT_TRUE(in.GetGlobal("d").IsNull());
    EXPECT_EQ(in.LastError().kind, MiniScript::ScriptError::Kind::Runtime);
    EXPECT_EQ(in.LastError().line, 2);
    EXPECT_EQ(in.LastError().description, "Undefined Identifier: 'c' is unknown in this context");
}

// The loop has no exit of its own, so only the limit of 0.05 seconds handed to Run can end it. A
// failure of the limit would show as a test that hangs.
TEST(LanguageErrors, TimeLimitStopsEndlessLoop) {
    MiniScript::Interpreter in("n = 0\nwhile true\n  n += 1\nend while");
    QvTest::Outcome o = QvTest::Run(in, 0.05);
    EXPECT_EQ(o.result, MiniScript::RunResult::TimedOut);
    EXPECT_NE(o.output.find("Runtime Error: Time Limit Exceeded"), std::string::npos) << o.output;
    // How far n gets depends on the machine, so the check asks only for more than zero. It does
    // rely on at least one round fitting into the time limit.
    EXPECT_GT(in.GetGlobal("n").ToDouble(), 0) << "globals hold what the script set so far";
    // A script stopped by the clock must count as finished; Run may not leave the interpreter in a
    // state that still reports a script under way.
    EXPECT_FALSE(in.Running());
}

// Time must also be noticed where no loop goes round. The scripts spend it in a loop of short
// calls, in a huge but shallow tree of calls, and in recursion without any end.
TEST(LanguageErrors, TimeLimitStopsEndlessCallsAndBranchingRecursion) {
    // For f 60 each call makes two more until n reaches 0, about 2^61 calls in all, yet no more
    // than 61 are open at once. Depth is therefore small and the running time is what has to stop
    // it. The last script has no such bottom and gets one level deeper with every first call.
    const char* scripts[] = {
        "f = function\n  return 1\nend function\nwhile true\n  f\nend while",
        // No loop at all: a call tree far too large to finish.
        "f = function(n)\n  if n > 0 then\n    f(n - 1); f(n - 1)\n  end if\nend function\nf 60",
        "g = function\n  g; g\nend function\ng",
    };
    for (const char* s : scripts) {
        MiniScript::Interpreter in(s);
        QvTest::Outcome o = QvTest::Run(in, 0.05);
        // Two endings are accepted because the recursion without a bottom may reach the limit on
        // nested calls before the 0.05 seconds are over, depending on the machine's speed. Either
        // one proves that the script was stopped.
        EXPECT_TRUE(o.result == MiniScript::RunResult::TimedOut || o.output.find("Stack Overflow") != std::string::npos)
            << s << "\n"
            << o.output;
    }
}

} // namespace

namespace {
// Opens 5000 blocks and closes none. The nesting limit has to be reported while the blocks are
// still being opened; if the compiler read on to the end of the text, the error would be about a
// missing 'end if' instead, and the check on the message would fail.
TEST(LanguageErrors, DeeplyNestedBlocksAreACompileErrorNotACrash) {
    std::string src;
    for (int i = 0; i < 5000; ++i) src += "if 1 then\n";
    QvTest::Outcome o = QvTest::Run(src);
    EXPECT_EQ(o.result, MiniScript::RunResult::Error);
    // The output is cut to 200 characters in the failure message so that an unexpectedly long text
    // doesn't flood the log.
    EXPECT_NE(o.output.find("Compiler Error: code nested too deeply"), std::string::npos) << o.output.substr(0, 200);
}
} // namespace

namespace {
// Hosts run one compiled script again and again (an expression every frame), keeping the globals
// and the machine's lookup caches between runs: each run must print what the first printed.
struct RepeatedCase {
    const char* name;
    const char* source;
    const char* output;
    // Seconds allowed for each single run, not for all three together. Scripts that end by
    // themselves have 2.0, ample room on a slow machine. The runaway loops have 0.05, and their
    // expected output spells that number out, so the two must be changed together.
    double timeLimit;
};

void PrintTo(const RepeatedCase& c, std::ostream* os) { *os << c.name; }

// A fixture apart from Language, because its rows carry a time limit and its test body runs one
// interpreter several times instead of once.
class RepeatedRuns : public ::testing::TestWithParam<RepeatedCase> {};

// Uses one interpreter for all three runs, since building a new one each time would start with
// fresh caches and globals and test nothing beyond the tables above. The run number in the message
// tells a script that is wrong from the start (run 0) from one that breaks only on repetition.
TEST_P(RepeatedRuns, EachRunPrintsTheSame) {
    const RepeatedCase& c = GetParam();
    MiniScript::Interpreter in(c.source);
    for (int run = 0; run < 3; ++run) {
        // A newly built interpreter is ready to run, so only the later rounds go back to the
        // beginning. Without this call they would meet a script that has already ended or been
        // stopped by an error.
        if (run > 0) in.Restart();
        EXPECT_EQ(QvTest::Run(in, c.timeLimit).output, c.output) << "run " << run << " of:\n" << c.source;
    }
}

// Does the same with the shared workload script, whose result comes back in a global instead of in
// printed text. The rows of the fixture are registered under the prefix Scripts, so this plain
// test can use the same suite name without clashing with them.
TEST(RepeatedRuns, WorkloadGivesTheSameValueEachRun) {
    MiniScript::Interpreter in(QvTest::kScriptWorkload);
    for (int run = 0; run < 3; ++run) {
        if (run > 0) in.Restart();
        // Set after Restart and in every round, so each run starts from the same input whatever
        // the previous one left behind. The expected result belongs to this input; changing 1.5
        // means changing that constant as well.
        in.SetGlobal("value", 1.5);
        QvTest::Outcome o = QvTest::Run(in);
        // Errors are written to the output too, so an empty text shows that the script neither
        // printed nor failed. Without this check a failing second run could go unnoticed, because
        // the global would still hold the first run's result.
        EXPECT_EQ(o.output, "") << "run " << run;
        EXPECT_NEAR(in.GetGlobal("_val").ToDouble(), QvTest::kScriptWorkloadValue, 1e-9) << "run " << run;
    }
}

// Globals outlive a run, so a script here has to set everything it builds on, as the list adders
// and the text up are emptied at the start; otherwise the second run would print more than the
// first. In Closures, c steps from 10 to 11, 16 and 17. Both adders give 4, not 2 and 4, because
// they read k when called, after the loop has left it at 3.
const RepeatedCase kRepeated[] = {
    {"Closures", R"(counter = function(start)
  n = start
  bump = function(by=1)
    outer.n = n + by
    return n
  end function
  return @bump
end function
c = counter(10)
print [c, c(5), c]
adders = []
for k in range(1, 3)
  adders.push function(x)
    return x + k
  end function
end for
print [adders[0](1), adders[2](1)])",
     "[11, 16, 17]\n[4, 4]\n", 2.0},
    {"Recursion", R"(fact = function(n)
  if n <= 1 then return 1
  return n * fact(n - 1)
end function
ack = function(m, n)
  if m == 0 then return n + 1
  if n == 0 then return ack(m - 1, 1)
  return ack(m - 1, ack(m, n - 1))
end function
walk = function(tree)
  if not tree isa map then return tree
  return walk(tree.l) + walk(tree.r)
end function
print [fact(10), ack(2, 3), walk({"l": {"l": 1, "r": 2}, "r": 3})])",
     "[3628800, 9, 6]\n", 2.0},
    {"ListsAndMaps", R"(m = {"a": 1, "b": [1, 2, {"c": 3}]}
m.b[2].c += 4
m["d"] = m.b[:2] + [m.a]
keys = []
for kv in m
  keys.push kv.key
end for
l = range(10, 1, -3)
l.sort
print [m, keys, l, l.indexOf(7), m.hasIndex("z"), m.b[-1].c])",
     "[{\"a\": 1, \"b\": [1, 2, {\"c\": 7}], \"d\": [1, 2, 1]}, [\"a\", \"b\", \"d\"], [1, 4, 7, 10], 2, 0, 7]\n", 2.0},
    {"Strings", R"(s = "Hello, wörld"
parts = s.split(", ")
up = ""
for ch in parts[1]
  up = up + ch.upper
end for
print [len(s), s[7:], s[-1], up, parts, s.indexOf("w"), "ab" * 2.5, s - "wörld", s.replace("l", "L"), "x" + 1.5])",
     "[12, \"wörld\", \"d\", \"WÖRLD\", [\"Hello\", \"wörld\"], 7, \"ababa\", \"Hello, \", \"HeLLo, wörLd\", "
     "\"x1.5\"]\n",
     2.0},
    {"ErrorInFunctionKeepsItsLine", R"(f = function(x)
  y = x + 1
  return y.missing
end function
print "before"
print f({})
print "never")",
     "before\nRuntime Error: Null Reference: can't look up 'missing' of null [line 3]\n", 2.0},
    {"RunawayLoop", R"(i = 0
while true
  i = i + 1
end while)",
     "Runtime Error: Time Limit Exceeded: the script ran longer than 0.05 s [line 2]\n", 0.05},
    {"RunawayLoopInFunction", R"(spin = function(n)
  s = 0
  while true
    s = s + n
  end while
end function
print "go"
spin 1)",
     "go\nRuntime Error: Time Limit Exceeded: the script ran longer than 0.05 s [line 3]\n", 0.05},
    {"EndlessRecursion", R"(f = function(x)
  return f(x) + 1
end function
f 1)",
     "Runtime Error: Stack Overflow: too many nested calls [line 2]\n", 2.0},
};
// The last four rows end in an error or a time limit, two of them inside a loop and one with a
// deep stack of open calls. Their second and third runs check that Restart clears such remains, so
// that the same message with the same line appears again.
INSTANTIATE_TEST_SUITE_P(Scripts, RepeatedRuns, ::testing::ValuesIn(kRepeated),
                         [](const ::testing::TestParamInfo<RepeatedCase>& info) {
                             // CaseName accepts only parameters of type Case, so this table needs
                             // a small function of its own to put the row's name into the test
                             // name.
                             return std::string(info.param.name);
                         });
} // namespace
