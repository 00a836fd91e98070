// Scripts assembled from random tokens must end in a result or a reported error, never a crash.
#include "engine/script/Interpreter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

using namespace MiniScript;

namespace {

// Each of the 3000 rounds joins 1 to 40 vocabulary entries with spaces and runs the text as a
// program. A crash would end the whole test process, so the assertions only check how a run ended
// and how its errors are worded.
TEST(ScriptRobustness, RandomTokenSoupNeverCrashes) {
    // Single tokens alone would seldom form a program, so whole fragments such as "x = [1, 2]" are
    // mixed in to give names values and let some rounds get past parsing.
    const char* vocabulary[] = {
        "x",
        "y",
        "f",
        "m",
        "l",
        "s",
        "self",
        "super",
        "outer",
        "locals",
        "globals",
        "=",
        "+=",
        "==",
        "+",
        "-",
        "*",
        "/",
        "%",
        "^",
        "<",
        ">=",
        "!=",
        "and",
        "or",
        "not",
        "isa",
        "new",
        "@",
        "(",
        ")",
        "[",
        "]",
        "{",
        "}",
        ",",
        ":",
        ".",
        ";",
        "\n",
        "if",
        "then",
        "else",
        "end if",
        "while",
        "end while",
        "for",
        "in",
        "end for",
        "break",
        "continue",
        "return",
        "function",
        "end function",
        "0",
        "1",
        "-1",
        "2.5",
        "1e300",
        "\"a\"",
        "\"\"",
        "null",
        "true",
        "len",
        "range",
        "push",
        "pop",
        "print",
        "str",
        "val",
        "sort",
        "split",
        "wait",
        "yield",
        "__isa",
        "indexOf",
        "insert",
        "remove",
        "slice",
        "x = [1, 2]",
        "m = {}",
        "f = function(a=1)",
        "s = \"hello\"",
        "l = []",
        "for i in range(1, 3)",
        "x[1:]",
        "m.k",
        "-x",
        "x * \"ab\"",
    };
    // The fixed seed repeats the same programs on each run with one standard library. The
    // distributions may map the same numbers differently in another library.
    std::mt19937 rng(12345);
    // Both bounds are inclusive, hence the - 1; without it an index one past the array could be
    // drawn.
    std::uniform_int_distribution<size_t> pick(0, std::size(vocabulary) - 1);
    std::uniform_int_distribution<int> length(1, 40);
    int ran = 0, failed = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string src;
        for (int i = length(rng); i > 0; --i) {
            src += vocabulary[pick(rng)];
            src += ' ';
        }
        Interpreter in(src);
        // rfind with position 0 can match only at the start, so this tests for a prefix. The
        // lambda refers to the counter outside the loop, which outlives the interpreter.
        in.errorOutput = [&](const std::string& e) {
            ++failed;
            EXPECT_TRUE(e.rfind("Compiler Error: ", 0) == 0 || e.rfind("Runtime Error: ", 0) == 0) << e;
        };
        in.standardOutput = [](const std::string&) {};
        // A drawn loop may never finish, so the run gets a small time limit and TimedOut counts as
        // a proper ending.
        RunResult r = in.RunUntilDone(0.02, false);
        ++ran;
        EXPECT_TRUE(r == RunResult::Done || r == RunResult::Error || r == RunResult::TimedOut) << src;
    }
    EXPECT_EQ(ran, 3000);
    // At least one error must have been reported, or the prefix check above would have tested
    // nothing.
    EXPECT_GT(failed, 0);
}

// Well-formed statements over random operand types reach the runtime paths: every operator and
// intrinsic meets every kind of value.
TEST(ScriptRobustness, RandomStatementsOverMixedValuesNeverCrash) {
    // The single-letter names are set at the start of each program. Others lead to edge values:
    // 1e308 overflows when multiplied by itself, and (0/0) divides by zero.
    const char* atoms[] = {"x",      "y",      "l",          "m",     "s",           "f",      "0",
                           "1",      "-2",     "0.5",        "1e308", "\"a\"",       "\"\"",   "null",
                           "[1, 2]", "[]",     "{\"k\": 1}", "{}",    "range(1, 3)", "len(l)", "@f",
                           "l[0]",   "m.k",    "s[1:]",      "new m", "(0/0)",       "x.len",  "l.indexOf(1)",
                           "str(x)", "val(s)", "self"};
    const char* ops[] = {"+", "-", "*", "/", "%", "^", "==", "<", "and", "or", "isa"};
    // Each capital E stands for an expression to be filled in, so a statement must not use that
    // letter for anything else.
    const char* statements[] = {
        "x = E",
        "y = E",
        "print E",
        "l.push E",
        "m[E] = E",
        "if E then x = E else y = E",
        "for i in E; x = i; end for",
        "f = function(a=1)\n return E\nend function",
        "x = f(E)",
        "s = s + E",
        "x = E[E]",
        "x = E[E:E]",
        "m = new E",
        "l = E",
        "m = E",
        "s = E",
        "x = E.len",
        "l.sort",
        "x = l.pop",
        "m.remove E",
        "l.insert E, E",
        "x = E.split(E)",
        "x = E.join(E)",
        "x = E.replace(E, E)",
        "x = E * E",
        "x = not E",
        "x = -E",
        "x = E.values",
        "x = E.indexes",
        "x = slice(E, E, E)",
        "x = E.sum",
        "x = round(E, E)",
        "x = char(E)",
        "x = code(E)",
        "x = E.hasIndex(E)",
    };
    std::mt19937 rng(777);
    // n must be at least 1, since n - 1 would wrap around for 0.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    // A std::function lets the lambda call itself. A call stops at an atom when depth runs out, or
    // earlier with a chance of one in three, so expr(2) holds at most four atoms. The two operands
    // may be drawn in either order, so another compiler can build other programs from the same
    // seed.
    std::function<std::string(int)> expr = [&](int depth) -> std::string {
        if (depth <= 0 || pick(3) == 0) return atoms[pick(std::size(atoms))];
        return "(" + expr(depth - 1) + " " + ops[pick(std::size(ops))] + " " + expr(depth - 1) + ")";
    };
    for (int n = 0; n < 1500; ++n) {
        std::string src =
            "x = 1; y = 2; l = [3, 1]; m = {\"k\": 2}; s = \"abc\"\nf = function(a=1)\n return a\nend function\n";
        for (int i = 0, count = 1 + static_cast<int>(pick(8)); i < count; ++i) {
            std::string st = statements[pick(std::size(statements))];
            std::string out;
            // Each E gets its own expression. The result goes to a second string, so inserted text
            // is not searched for E again.
            for (char c : st) out += c == 'E' ? expr(2) : std::string(1, c);
            src += out + "\n";
        }
        Interpreter in(src);
        in.errorOutput = [](const std::string&) {};
        in.standardOutput = [](const std::string&) {};
        RunResult r = in.RunUntilDone(0.05, false);
        EXPECT_TRUE(r == RunResult::Done || r == RunResult::Error || r == RunResult::TimedOut) << src;
    }
}

} // namespace
