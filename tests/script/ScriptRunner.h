#pragma once
// Runs a script to its end and collects what it printed and reported, for table tests.
#include "engine/script/Interpreter.h"

#include <string>
#include <vector>

namespace QvTest {

struct Outcome {
    std::string output; // printed lines and error texts, each followed by "\n"
    MiniScript::RunResult result = MiniScript::RunResult::Done;
};

inline Outcome Run(MiniScript::Interpreter& in, double timeLimit = 2.0) {
    Outcome o;
    in.standardOutput = [&o](const std::string& s) { o.output += s + "\n"; };
    in.errorOutput = [&o](const std::string& s) { o.output += s + "\n"; };
    o.result = in.RunUntilDone(timeLimit, false);
    in.standardOutput = nullptr;
    in.errorOutput = nullptr;
    return o;
}

inline Outcome Run(const std::string& source, double timeLimit = 2.0) {
    MiniScript::Interpreter in(source);
    return Run(in, timeLimit);
}

} // namespace QvTest
