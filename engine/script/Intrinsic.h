#pragma once
// Functions implemented in C++ and callable from scripts. One table serves every interpreter of
// the process: the standard library is registered on first use, the host adds its own functions
// with Create/AddParam/code. Arguments bind by position at the call site and are read by name
// in the body; an omitted argument takes its parameter's default (null when it has none).
#include "engine/script/Bytecode.h"
#include "engine/script/Value.h"

#include <atomic>
#include <cstring>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace MiniScript {

class Interpreter;
class Machine;

// Thrown by a body (or by the interpreter) to end the run with a script runtime error.
class RuntimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct IntrinsicResult {
    Value value;
    bool done = true;
    IntrinsicResult() = default;
    IntrinsicResult(Value v) : value(std::move(v)) {}
    IntrinsicResult(double d) : value(d) {}
    // Not finished yet: the run pauses (returning early when asked to) and the body is called
    // again later with this state as the context's PartialResult.
    static IntrinsicResult Pending(Value state) {
        IntrinsicResult r(std::move(state));
        r.done = false;
        return r;
    }
};

class Context {
public:
    Context(Machine& m, const Intrinsic& f, const Value* args, const Value* partial)
        : machine_(m), func_(f), args_(args), partial_(partial) {}

    // The argument bound to the named parameter (null when there is no such parameter).
    const Value& GetLocal(std::string_view name) const;
    // The same for a name written in the code: its length is known when compiled, so the other
    // parameters are passed over on their lengths and the text compare is a few instructions.
    template <size_t N>
    const Value& GetLocal(const char (&name)[N]) const;
    const Value& Arg(size_t i) const { return args_[i]; }
    size_t ArgCount() const;
    // The host reference of the running interpreter.
    void* HostData() const;
    Interpreter& GetInterpreter() const;
    Machine& GetMachine() const { return machine_; }
    // Null on the first call; the state a body returned with Pending when resumed.
    const Value& PartialResult() const;
    bool Resuming() const { return partial_ != nullptr; }

private:
    Machine& machine_;
    const Intrinsic& func_;
    const Value* args_;
    const Value* partial_;
};

using IntrinsicCode = std::function<IntrinsicResult(Context&)>;

class Intrinsic {
public:
    // Registers (or, for an existing name, resets) a function in the process-wide table.
    static Intrinsic& Create(const std::string& name);
    static Intrinsic* Find(std::string_view name);
    // Every registered function, in registration order.
    static const std::vector<Intrinsic*>& All();
    // Changes whenever a function is created, so cached lookups know to look again.
    static uint64_t Version();
    // Version() without making sure the table exists: for checking a stamp that Version() gave.
    static uint64_t CurrentVersion() { return version_.load(std::memory_order_relaxed); }
    // The function with this Index(); only valid for indexes handed out by Index().
    static Intrinsic* At(size_t index);

    Intrinsic& AddParam(const std::string& name, Value defaultValue = Value());
    Intrinsic& AddParam(const std::string& name, double defaultValue) { return AddParam(name, Value(defaultValue)); }
    Intrinsic& AddParam(const std::string& name, const char* defaultValue) {
        return AddParam(name, Value(defaultValue));
    }
    Intrinsic& SetCode(IntrinsicCode c) {
        code = std::move(c);
        return *this;
    }

    const std::string& Name() const { return name_; }
    const std::vector<Param>& Params() const { return params_; }
    // The first parameter is named "self".
    bool SelfFirst() const { return selfFirst_; }
    size_t Index() const { return index_; }
    // A script value referring to this function.
    Value GetFunc() { return Value(this); }
    // The same value, kept, for lookups that hand out a reference.
    const Value& FuncValue() const { return value_; }

    IntrinsicCode code;
    // Set for a function of one number alone (the maths functions): a call with a number goes
    // straight to it, without binding arguments or building a context.
    double (*numeric)(double) = nullptr;

private:
    explicit Intrinsic(std::string name, size_t index) : name_(std::move(name)), index_(index), value_(this) {}
    static std::atomic<uint64_t> version_;
    std::string name_;
    std::vector<Param> params_;
    size_t index_;
    bool selfFirst_ = false;
    Value value_;
    friend struct IntrinsicTable;
};

template <size_t N>
[[gnu::always_inline]] inline const Value& Context::GetLocal(const char (&name)[N]) const {
    const auto& ps = func_.Params();
    for (size_t i = 0; i < ps.size(); ++i)
        if (ps[i].name.size() == N - 1 && std::memcmp(ps[i].name.data(), name, N - 1) == 0) return args_[i];
    return GetLocal(std::string_view()); // no parameter of that name: the null every miss gives
}

// Registers the language's standard functions; called once by the table.
void RegisterStandardIntrinsics();

} // namespace MiniScript
