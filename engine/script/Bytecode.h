#pragma once
// The compiled form of a script: one FunctionProto per function literal (and one for the main
// program), each a flat array of stack-machine instructions with its constants and the lookup
// caches of its name-access sites.
#include "engine/script/Value.h"
#include "engine/script/ValueMap.h"

#include <memory>
#include <string>
#include <vector>

namespace MiniScript {

enum class Op : uint8_t {
    PushConst, // a = constant
    PushNull,
    Pop,
    Dup,
    Dup2,
    LoadVar,   // a = name constant, b = cache, flag = invoke a function found there
    StoreVar,  // a = name constant, b = cache
    LoadSlot,  // a = slot, b = name constant (looked up further while unset), c = cache, flag = invoke
    StoreSlot, // a = slot
    LoadLocals,
    LoadGlobals,
    LoadOuter,
    GetIndex,   // [obj, index] -> value; flag = invoke
    GetMember,  // [obj] -> obj.a; b = cache; flag = invoke
    GetSuper,   // [] -> super.a; flag = invoke
    SetIndex,   // [obj, index, value] -> []
    Slice,      // [obj, from?, to?] -> slice; flag bit 1 = from given, bit 2 = to given
    Call,       // [f, args...] -> result; a = argument count
    CallMethod, // [obj, args...] -> result; a = name constant, b = argument count, c = cache
    CallIndex,  // [obj, index, args...] -> result; a = argument count
    CallSuper,  // [args...] -> result; a = name constant, b = argument count
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Pow,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    CompareKeep, // [x, y] -> [x op y, y]; a = comparison op
    And,
    Or,
    Not,
    Neg,
    AndJump, // left of "and" false: replace it by 0 and jump to a
    OrJump,  // left of "or" fully true: replace it by 1 and jump to a
    Isa,
    New,
    MakeList,    // a = count
    MakeMap,     // a = pair count
    MakeFunc,    // a = child prototype
    Jump,        // a = target
    JumpIfFalse, // pops the condition; a = target
    ForPrep,     // [seq] -> [seq, 0]
    ForNext,     // a = name constant, b = exit target, c = cache; flag set: a is a slot instead
    Return,      // flag = has value
    Halt,
    // A LoadSlot or LoadVar whose next instruction is the binary operation that takes the loaded
    // value: when both operands are numbers the pair runs as one, else the load runs alone.
    LoadSlotBinary,
    LoadVarBinary,
    // A PushConst, LoadSlot or LoadVar followed by another of the three: both push at once when
    // neither needs more than reading its value.
    PushConstPair,
    LoadSlotPair,
    LoadVarPair,
    // A PushConst, LoadSlot or LoadVar followed by a LoadSlotBinary or LoadVarBinary whose
    // operation takes both values from the stack: two numbers meet in the operation directly,
    // one step for `a + b`, `x * x`, `2 * t` or `c = a + b`.
    PushConstMeet,
    LoadSlotMeet,
    LoadVarMeet,
    // A LoadSlot followed by a Return of the value.
    LoadSlotReturn,
    // A LoadSlot or LoadVar followed by a GetMember of it: a field of a map read without the
    // map going through the stack; anything else runs the load alone.
    LoadSlotMember,
    LoadVarMember,
    // A LoadSlot followed by a StoreSlot: one local copied into another.
    LoadSlotStore, // the last: a new operation goes before it, and into the machine's QV_OPS
};
constexpr size_t kOpCount = static_cast<size_t>(Op::LoadSlotStore) + 1;

// Flags of the arithmetic and comparison operations (Add .. Ge): the right operand is the
// constant c instead of the stack top; a comparison pops its result and jumps to a when false;
// an arithmetic result goes straight into the variable of the StoreSlot or StoreVar after it,
// or is returned by the Return after it.
constexpr uint8_t kRightConst = 1;
constexpr uint8_t kJumpIfFalse = 2;
constexpr uint8_t kStoreNext = 4;
constexpr uint8_t kReturnNext = 8;

struct Instr {
    Op op;
    uint8_t flag = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
};

struct Param {
    std::string name;
    Value defaultValue;
    Value key; // name as a script string, made once (used as the locals key of a call)
};

struct FunctionProto {
    std::string name;
    std::vector<Param> params;
    std::vector<Instr> code;
    std::vector<int> lines;
    std::vector<Value> consts;
    std::vector<LookupCache> caches;
    std::vector<std::shared_ptr<FunctionProto>> children;
    int maxStack = 0;
    // Functions that neither create functions nor use "locals" keep their variables in stack
    // slots (parameters first) instead of a locals map.
    bool usesSlots = false;
    // The first parameter is named "self" (a method called on an object skips it).
    bool selfFirst = false;
    int slotCount = 0;
    int selfSlot = -1; // -1 (and superSlot too) when the function names neither self nor super
    int superSlot = -1;
};

struct FunctionObject : Container {
    FunctionObject() : Container(Kind::Function) {}
    std::shared_ptr<FunctionProto> proto;
    Value outer; // locals of the defining call; null for top-level functions (their outer is the globals)
};

} // namespace MiniScript
