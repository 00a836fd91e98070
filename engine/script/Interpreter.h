#pragma once
// One script interpreter: holds a source text, its compiled program (kept between runs), the
// global variables and the running state. Errors in the script are reported through errorOutput
// and LastError(), never thrown to the host. Use each instance from one thread; separate
// instances may run on separate threads provided the host functions they call allow it and all
// host functions are registered before any script runs.
#include "engine/script/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace MiniScript {

class Collector;
class Machine;
struct FunctionProto;

enum class RunResult {
    Done,     // the program ended (or there was nothing to run)
    Yielded,  // returned early on yield or an unfinished intrinsic (wait)
    TimedOut, // the time limit passed; reported as a runtime error, the run is abandoned
    Error,    // compile or runtime error, reported through errorOutput
};

struct ScriptError {
    enum class Kind { None, Compile, Runtime };
    Kind kind = Kind::None;
    std::string description; // without the "... Error:" prefix and line suffix
    int line = 0;
    std::string message; // full text as given to errorOutput
};

class Interpreter {
public:
    using Output = std::function<void(const std::string&)>;

    Interpreter();
    explicit Interpreter(std::string source);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Host reference readable by intrinsics through Context::HostData().
    void* hostData = nullptr;
    // print output, one call per printed line (text without the line break).
    Output standardOutput;
    // "Compiler Error: ... [line N]" and "Runtime Error: ... [line N]" texts.
    Output errorOutput;

    // New source: drops the compiled program and the globals.
    void Reset(std::string source);
    // Compiles the source unless already compiled; false (with the error reported) on failure.
    bool Compile();
    // Back to the first line with an empty stack; globals are kept.
    void Restart();
    // Runs until the program ends, an error, the time limit (seconds of wall clock) or, when
    // returnEarly is set, a yield or an unfinished intrinsic such as wait.
    RunResult RunUntilDone(double timeLimit = 2.0, bool returnEarly = true);

    bool Compiled() const { return program_ != nullptr; }
    // True while a started run has not finished (after a yield, for instance).
    bool Running() const;
    const std::string& Source() const { return source_; }
    const ScriptError& LastError() const { return lastError_; }

    void SetGlobal(std::string_view name, Value value);
    // The global's value, or null when it is not set.
    Value GetGlobal(std::string_view name) const;
    // Faster forms for hosts that set the same globals on every run: keep one string Value per
    // name (e.g. a static) and pass it; after the first run the key matches by identity.
    void SetGlobalKey(const Value& name, Value value);
    Value GetGlobalKey(const Value& name) const;
    Value Globals() const { return globals_; }
    // Containers tracked for cycle collection (for tests and diagnostics).
    size_t TrackedContainers() const;
    void CollectCycles();

    // Reports a runtime error from the current run (used by the machine).
    void ReportError(ScriptError::Kind kind, const std::string& description, int line);
    void Print(const std::string& line);

private:
    // Declared first so it is destroyed last, after the globals and the machine let go.
    std::unique_ptr<Collector> collector_;
    std::string source_;
    std::shared_ptr<FunctionProto> program_;
    Value globals_;
    std::unique_ptr<Machine> machine_;
    ScriptError lastError_;
    bool compileFailed_ = false;
};

} // namespace MiniScript
