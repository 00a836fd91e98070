#pragma once
// The bytecode machine behind an Interpreter: call frames, operand stack, name lookup with
// per-site caches, calls into script functions and intrinsics, time limit and pauses.
#include "engine/script/Bytecode.h"
#include "engine/script/Interpreter.h"
#include "engine/script/Value.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace MiniScript {

class Intrinsic;

class Machine {
public:
    Machine(Interpreter& owner, std::shared_ptr<FunctionProto> program, Value globals);

    Interpreter& owner;

    void Restart();
    RunResult Run(double timeLimit, bool returnEarly);
    bool Finished() const { return frames_.empty(); }

    // For intrinsics.
    Value& TypeMap(ValueType t);
    void RequestYield() { yieldRequested_ = true; }
    double ElapsedSeconds() const;
    std::vector<int> CallLines() const;
    const Value& Globals() const { return globals_; }

    // Operators shared with intrinsics.
    Value Binary(Op op, const Value& a, const Value& b);
    bool Isa(const Value& a, const Value& b);

private:
    struct Frame {
        Frame(FunctionProto* p, Value&& f, uint32_t pc0, uint32_t b, uint32_t r, Value&& l, Value&& o)
            : proto(p), func(std::move(f)), pc(pc0), base(b), result(r), locals(std::move(l)), outer(std::move(o)) {}
        // A call keeping its variables in slots: no function value or locals of its own to hold.
        Frame(FunctionProto* p, uint32_t b, uint32_t r, const Value& o)
            : proto(p), pc(0), base(b), result(r), outer(o) {}
        FunctionProto* proto;
        Value func; // keeps the prototype alive while it runs (unless the stack below base does)
        uint32_t pc;
        uint32_t base;
        uint32_t result; // where the returned value goes: base, or the function's slot below it
        Value locals;
        Value outer;
    };
    enum class CallOutcome { Value, Frame, Pending };

    CallOutcome Invoke(Value callee, size_t resultSlot, size_t argBase, int argc, const Value* self,
                       const Value* foundIn);
    // The standard method named key of a string, list or number that takes the value as its
    // self (its type's table holds it), or nullptr: maps, null and anything else take the general path.
    Intrinsic* TypeMethod(const Value& obj, const Value& key, LookupCache& cache);
    // Runs an intrinsic on the given values lying from stack[first] on, its defaults written
    // after them (a method's self is the first of them); the result replaces stack[k ..).
    CallOutcome CallInPlace(Intrinsic& f, size_t first, size_t k, size_t given);
    // Runs an intrinsic's body on bound arguments; the result replaces stack[k .. used).
    CallOutcome CallIntrinsic(Intrinsic& f, const Value* argv, size_t k, size_t used);
    // Stack depth and time limit, checked on every call.
    inline void CheckCall();
    void PushFrame(FunctionProto* proto, Value&& func, uint32_t base, uint32_t result, Value&& locals, Value&& outer);
    // A call of a function keeping its variables in slots, without self: the function stays in
    // its stack slot k, the arguments above it become the first slots.
    inline void EnterSlots(FunctionObject* fo, size_t k, int argc);
    // The variable (or function) a lookup site found last time while the maps' keys are
    // unchanged, else nullptr (FindVar then does the full lookup).
    [[gnu::always_inline]] inline const Value* CachedVar(Frame& fr, LookupCache* caches);
    const Value& FindVar(const Value& name, LookupCache* caches, Frame& fr);
    Value Member(const Value& obj, const Value& key, LookupCache* cache, Value* foundIn);
    Value Index(const Value& obj, const Value& index, Value* foundIn);
    void SetIndex(const Value& obj, const Value& index, Value&& value);
    Value Slice(const Value& obj, const Value* from, const Value* to);
    Value Repeat(const Value& seq, double factor);
    void EnsureStack(size_t needed) {
        if (stack_.size() < needed) GrowStack(needed);
    }
    void GrowStack(size_t needed);
    // Releases everything an abandoned run left on the stack.
    void ClearStack();

    std::shared_ptr<FunctionProto> program_;
    Value globals_;
    std::vector<Frame> frames_;
    std::vector<Value> stack_;
    size_t sp_ = 0;
    Value typeMaps_[5];
    Value isaKey_, selfKey_, superKey_, keyKey_, valueKey_;
    Value partial_;
    bool hasPartial_ = false;
    bool yieldRequested_ = false;
    double runStart_ = 0;
    double runLimit_ = 0;
    int budget_ = 0;
    std::chrono::steady_clock::time_point started_;
};

} // namespace MiniScript
