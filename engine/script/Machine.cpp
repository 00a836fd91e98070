/*
 * Executes a compiled script on a single value stack, with one frame per active function. Run
 * decodes instructions, does number work inline and passes other operand types to helpers such as
 * Binary, Member and Slice. Calls go through EnterSlots or Invoke, which either push a frame for
 * Run to continue in or run a C++ function and leave its result on the stack. A C++ body may
 * answer that it is not finished; its state is then kept in the machine and the same instruction
 * runs again later. Errors and the time limit travel as exceptions to the end of Run, which
 * empties frames and stack before reporting them.
 */
#include "engine/script/Machine.h"

#include "engine/base/Numbers.h"
#include "engine/base/Utf8.h"
#include "engine/script/Intrinsic.h"
#include "engine/script/ValueMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <thread>
#include <time.h>

namespace MiniScript {

namespace {
// Run's backward jumps and CheckCall count down one shared budget_, so a script mixing loops and
// recursion still reads the clock once per 1024 steps of either kind. A larger interval makes the
// time limit less sharp, a smaller one makes tight loops slower.
constexpr int kCheckInterval = 1024; // backward jumps and calls between clock reads

// Not derived from std::exception, so the handlers for ordinary errors at the end of Run can't
// take it: it has a handler of its own that returns TimedOut instead of Error.
struct TimeLimitReached {};
// The top-level code's frame counts too, so the 2000th frame is the 1999th nested call; the next
// one ends the run with an error.
constexpr size_t kMaxFrames = 2000;
// Scripts can assign "__isa" like any other key, so a map may end up as its own ancestor. The
// bound makes walks along that chain end: Member looks at the object and up to 255 ancestors.
constexpr int kMaxIsaDepth = 256;
// A double because sizes are converted to double before they are compared; a product such as
// length times factor then can't wrap around as it could in size_t.
constexpr double kMaxResultSize = 16e6; // elements or bytes one operation may produce

// The clock counts from an arbitrary point and isn't moved by changes of the system time, so only
// differences between two readings mean anything.
double CoarseSeconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Intrinsics are shared by every interpreter of the process, possibly on other threads, and
// reference counts are not atomic: a string default is copied rather than shared.
Value OwnCopy(const Value& v) { return v.IsString() ? Value(v.Text()) : v; }

// The degree of truth from 0 to 1 that and, or and not work with. Numbers lose their sign and are
// capped: -0.3 gives 0.3 and 5 gives 1. Other types are either 0 or 1.
double Fuzzy(const Value& v) {
    if (v.IsNumber()) {
        double d = std::fabs(v.Num());
        return d > 1 ? 1 : d;
    }
    return v.ToBool() ? 1 : 0;
}

// Brings the result of and/or on plain numbers back into 0..1, since Binary multiplies the
// operands as they are: 2 and 3 gives 6, which becomes 1.
double Clamp01(double d) {
    d = std::fabs(d);
    return d > 1 ? 1 : d;
}

// For error messages: a string key appears without extra quotes, as the callers put their own
// around it.
std::string KeyText(const Value& key) { return key.IsString() ? std::string(key.Text()) : key.ToRepr(); }

// Declared noreturn so that the map case in Member can end with this call and needs no return
// value after it.
[[noreturn]] void KeyNotFound(const Value& key) {
    throw RuntimeError("Key Not Found: '" + KeyText(key) + "' not found in map");
}

const char* TypeName(ValueType t) {
    switch (t) {
    case ValueType::Null: return "null";
    case ValueType::Number: return "number";
    case ValueType::String: return "string";
    case ValueType::List: return "list";
    case ValueType::Map: return "map";
    // Script functions and C++ functions both land here, so messages don't tell them apart.
    default: return "function";
    }
}

// Index into a sequence of length len, negative counting from the end.
size_t SeqIndex(const Value& index, size_t len, const char* what) {
    // A string index never becomes a number here. Index sends strings to Member before it gets
    // this far, but SetIndex doesn't, so assigning list["x"] ends in this error.
    if (!index.IsNumber())
        throw RuntimeError(std::string("Type Error: ") + what + " index must be a number, not " +
                           TypeName(index.Type()));
    long long i = Engine::SaturateToInt<long long>(index.Num());
    long long n = static_cast<long long>(len);
    // Signed arithmetic is needed, as the sum may stay below zero. With length 5, index -2 gives
    // 3, while -6 gives -1 and 5 stays 5; both of these are rejected below. The message names the
    // index as the script gave it, not the adjusted one.
    long long j = i < 0 ? i + n : i;
    if (j < 0 || j >= n)
        throw RuntimeError(std::string("Index Error (") + what + " index " + std::to_string(i) + " out of range)");
    return static_cast<size_t>(j);
}

// The default stands for Ge, so an operation that isn't a comparison would be treated as one;
// callers handle the others first. With NaN on either side Ne is true and the rest are false.
bool CompareNumbers(Op op, double a, double b) {
    switch (op) {
    case Op::Eq: return a == b;
    case Op::Ne: return a != b;
    case Op::Lt: return a < b;
    case Op::Le: return a <= b;
    case Op::Gt: return a > b;
    default: return a >= b;
    }
}

// The remainder with the sign of x, as fmod gives it. Whole numbers of a size doubles hold
// exactly take the integer remainder, which is as exact and far cheaper.
inline double Modulo(double x, double y) {
    constexpr double kExact = 9007199254740992.0; // 2^53
    // The range test must come before the casts, because converting a double that doesn't fit an
    // int64_t is undefined. Requiring y >= 1 also keeps zero away from the integer remainder; it
    // goes to fmod, which gives NaN. NaN operands fail the test as well.
    if (x >= 0 && x < kExact && y >= 1 && y < kExact) {
        auto a = static_cast<int64_t>(x), b = static_cast<int64_t>(y);
        // Converting back shows whether the operands were whole. 7 % 3 takes this path and gives
        // 1; 7.5 % 2 doesn't, as 7 differs from 7.5, and fmod gives 1.5. -7 % 3 fails the range
        // test above and gives -1.
        if (static_cast<double>(a) == x && static_cast<double>(b) == y) return static_cast<double>(a % b);
    }
    return std::fmod(x, y);
}

// A binary operation the compiler fuses with a load (Add .. Pow, Eq .. Ge) on two numbers.
[[gnu::always_inline]] inline double NumberOp(Op op, double x, double y) {
    // Comparisons come back as 1.0 or 0.0 so that callers can push the result as a number or test
    // it against zero for a jump. An operation newly fused by the compiler needs its case here
    // first, because any other value of op is undefined behaviour.
    switch (op) {
    case Op::Add: return x + y;
    case Op::Sub: return x - y;
    case Op::Mul: return x * y;
    case Op::Div: return x / y;
    case Op::Mod: return Modulo(x, y);
    case Op::Pow: return std::pow(x, y);
    // The comparisons are spelled out rather than left to CompareNumbers: one switch, one jump.
    case Op::Eq: return x == y ? 1.0 : 0.0;
    case Op::Ne: return x != y ? 1.0 : 0.0;
    case Op::Lt: return x < y ? 1.0 : 0.0;
    case Op::Le: return x <= y ? 1.0 : 0.0;
    case Op::Gt: return x > y ? 1.0 : 0.0;
    case Op::Ge: return x >= y ? 1.0 : 0.0;
    // The compiler fuses no other operation: leaving out the range check saves a test per step.
    default: __builtin_unreachable();
    }
}
} // namespace

Machine::Machine(Interpreter& o, std::shared_ptr<FunctionProto> program, Value globals)
    : owner(o), program_(std::move(program)), globals_(std::move(globals)) {
    // The names the machine looks up by itself are built once here, so that a member lookup or a
    // method call needn't create a string value each time.
    isaKey_ = Value("__isa");
    selfKey_ = Value("self");
    superKey_ = Value("super");
    keyKey_ = Value("key");
    valueKey_ = Value("value");
    // Set once per machine: Restart leaves it alone, so ElapsedSeconds goes on counting across
    // restarts. The time limit uses runStart_ instead, which each Run sets anew.
    started_ = std::chrono::steady_clock::now();
    Restart();
}

double Machine::ElapsedSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

// The map of methods for a type, built on first use and kept by this machine. Numbers and
// functions get maps that start empty, so they too can stand on the right of isa. Null would share
// the last slot with functions.
Value& Machine::TypeMap(ValueType t) {
    int slot;
    switch (t) {
    case ValueType::Number: slot = 0; break;
    case ValueType::String: slot = 1; break;
    case ValueType::List: slot = 2; break;
    case ValueType::Map: slot = 3; break;
    default: slot = 4; break;
    }
    Value& m = typeMaps_[slot];
    if (m.IsNull()) {
        m = Value::NewMap();
        static const char* stringFns[] = {"code",   "hasIndex", "indexes", "indexOf", "insert", "len",    "lower",
                                          "remove", "replace",  "split",   "upper",   "val",    "values", nullptr};
        static const char* listFns[] = {"hasIndex", "indexes", "indexOf", "insert",  "join", "len",
                                        "pop",      "pull",    "push",    "shuffle", "sort", "sum",
                                        "remove",   "replace", "values",  nullptr};
        static const char* mapFns[] = {"hasIndex", "indexes", "indexOf", "len", "pop",    "push",
                                       "remove",   "replace", "shuffle", "sum", "values", nullptr};
        const char** names = slot == 1 ? stringFns : slot == 2 ? listFns : slot == 3 ? mapFns : nullptr;
        // Names without a registered function are left out. The stored pointers stay good when a
        // function is registered again under the same name, because Create resets the existing
        // object instead of replacing it.
        for (; names && *names; ++names)
            if (Intrinsic* f = Intrinsic::Find(*names)) m.MapSet(Value(*names), Value(f));
    }
    return m;
}

// Makes the machine ready to run the program from its first instruction. The globals are kept as
// they are, so values set by an earlier run are still there.
void Machine::Restart() {
    frames_.clear();
    for (size_t i = 0; i < sp_ && i < stack_.size(); ++i) stack_[i] = Value();
    sp_ = 0;
    // State left by an unfinished C++ function must go, or the first C++ function called in the
    // new run would be told it is resuming and be handed state that isn't its own.
    hasPartial_ = false;
    partial_ = Value();
    yieldRequested_ = false;
    EnsureStack(static_cast<size_t>(program_->maxStack) + 16);
    // The top-level frame has the globals map itself as its locals. CachedVar, FindVar and
    // MakeFunc recognise top-level code by exactly that identity, so a copy of the map here would
    // break them.
    frames_.emplace_back(program_.get(), Value(), 0, 0, 0, Value(globals_), Value());
}

// Clears the whole stack and not just the part below sp_: when an error interrupts a call, values
// may already lie above the top, such as the defaults CallInPlace has written there.
void Machine::ClearStack() {
    for (auto& v : stack_) v = Value();
    sp_ = 0;
}

// At least doubles, so a deepening recursion reallocates rarely: from 64 slots, a need of 100
// gives 128 and a need of 200 gives 200. Resizing may move the values, so pointers into the stack
// must be taken again afterwards.
void Machine::GrowStack(size_t needed) { stack_.resize(std::max(needed, stack_.size() * 2)); }

// Must run before the frame is added. It throws in both failing cases, as it is called from
// helpers that can't jump to Run's own labels.
void Machine::CheckCall() {
    if (frames_.size() >= kMaxFrames) throw RuntimeError("Stack Overflow: too many nested calls");
    // Calls are checked like backward jumps, so recursion without loops still meets the limit.
    if (--budget_ <= 0) {
        budget_ = kCheckInterval;
        if (CoarseSeconds() - runStart_ > runLimit_) throw TimeLimitReached{};
    }
}

// Adds the frame for a call prepared by Invoke. The frame takes over the function value, because
// proto is a plain pointer and the stack slot that held the function may have been overwritten by
// then.
void Machine::PushFrame(FunctionProto* proto, Value&& func, uint32_t base, uint32_t result, Value&& locals,
                        Value&& outer) {
    CheckCall();
    EnsureStack(base + static_cast<size_t>(proto->maxStack) + 16);
    frames_.emplace_back(proto, std::move(func), 0, base, result, std::move(locals), std::move(outer));
}

// Quick entry for a function with its variables in slots, called without self. The arguments
// already lie right above the function, so they become the first slots unmoved. With k = 10, one
// argument, three parameters and five slots: the argument stays at 11, defaults go to 12 and 13,
// 14 and 15 are unset and sp_ becomes 16.
[[gnu::always_inline]] inline void Machine::EnterSlots(FunctionObject* fo, size_t k, int argc) {
    FunctionProto* proto = fo->proto.get();
    const Param* ps = proto->params.data();
    const size_t np = proto->params.size();
    auto n = static_cast<size_t>(argc);
    if (n > np) throw RuntimeError("Too Many Arguments");
    size_t base = k + 1;
    auto nslots = static_cast<size_t>(proto->slotCount);
    // Must come before S is taken, as growing may move the stack. Room for the slots and the
    // function's own deepest use is secured here, so that plain pushes in Run need no check.
    EnsureStack(base + nslots + static_cast<size_t>(proto->maxStack) + 16);
    Value* S = stack_.data();
    // The slots from the top up hold no references: nothing to release.
    for (size_t i = n; i < np; ++i) S[base + i].Fill(ps[i].defaultValue);
    // Unset is not the same as null: reading such a slot sends the lookup on to the outer scopes
    // through FindVar, while a variable holding null gives null.
    for (size_t j = np; j < nslots; ++j) S[base + j].Fill(Value::Unset());
    sp_ = base + nslots;
    CheckCall();
    // The function value stays in slot k, below its variables, and keeps the code alive while it
    // runs; the result replaces it on return.
    frames_.emplace_back(proto, static_cast<uint32_t>(base), static_cast<uint32_t>(k), fo->outer);
}

// The source lines of the active calls, innermost first. A frame whose position has no line
// recorded is skipped, so the list may be shorter than the number of frames.
std::vector<int> Machine::CallLines() const {
    std::vector<int> out;
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
        // A saved pc names the instruction to run next, so the call in progress is the one before
        // it. A frame that hasn't started has pc 0 and reports its first line.
        uint32_t pc = it->pc > 0 ? it->pc - 1 : 0;
        if (pc < it->proto->lines.size()) out.push_back(it->proto->lines[pc]);
    }
    return out;
}

// Finds a variable without using its name, from what the last full lookup at the same instruction
// left. The three caches stand for the locals, the globals and the C++ functions, in the order
// FindVar fills them. nullptr means not known here, not undefined: the caller then has to ask
// FindVar.
const Value* Machine::CachedVar(Frame& fr, LookupCache* caches) {
    ValueMap& globals = globals_.MapObj()->map;
    const LookupCache* first;
    // The top level first, whose locals are the globals (null locals hold no object).
    if (fr.locals.Obj() == globals_.Obj()) {
        first = &caches[0];
    } else if (fr.locals.IsMap()) {
        // A function's own locals: the scopes beyond them are searched uncached.
        return fr.locals.MapObj()->map.CachedHit(caches[0]);
    } else if (fr.outer.IsNull()) {
        // A function keeping its variables in slots, defined at the top level: straight to the globals.
        first = &caches[1];
    } else {
        return nullptr;
    }
    // The stamp ties the remembered cell to the state of the globals it was found in. On a
    // mismatch the cell may no longer be right, so it isn't even looked at.
    if (first->stamp != globals.Stamp()) return nullptr;
    if (first->cell) return first->cell;
    // Known not to be a global: the standard or host function of that name, while the table of
    // functions is unchanged. Assigning the name makes it a global, which changes the stamp.
    const LookupCache& fn = caches[2];
    return fn.stamp == Intrinsic::CurrentVersion() ? fn.cell : nullptr;
}

// The full lookup: locals, then the enclosing function's locals, then the globals, then the C++
// functions. An earlier scope hides a later one, so a script may reuse the name of a standard
// function. The result refers into a map or the function table and should be copied before
// anything changes them.
const Value& Machine::FindVar(const Value& name, LookupCache* caches, Frame& fr) {
    ValueMap& globals = globals_.MapObj()->map;
    bool topLevel = false;
    if (fr.locals.IsMap()) {
        ValueMap& locals = fr.locals.MapObj()->map;
        if (const Value* v = locals.FindCached(name, caches[0])) return *v;
        // At the top level locals and globals are one map; remembering that avoids searching it a
        // second time.
        topLevel = &locals == &globals;
    }
    if (!topLevel) {
        // When the outer scope is the globals map it is skipped here, because the cached search
        // below covers it.
        if (fr.outer.IsMap() && fr.outer.MapObj() != globals_.MapObj()) {
            if (const Value* v = fr.outer.MapObj()->map.Find(name)) return *v;
        }
        if (const Value* v = globals.FindCached(name, caches[1])) return *v;
    }
    LookupCache& ic = caches[2];
    // Read before the function is looked up. Should one be created in between, the cache keeps the
    // older stamp and the next use looks again.
    uint64_t version = Intrinsic::Version();
    if (ic.stamp != version) {
        // Functions live as long as the process: the cell stays valid.
        Intrinsic* f = Intrinsic::Find(name.Text());
        // A miss is remembered as well, with an empty cell, so an unknown name isn't searched in
        // the function table again until that table changes.
        ic.cell = f ? const_cast<Value*>(&f->FuncValue()) : nullptr;
        ic.stamp = version;
    }
    if (ic.cell) return *ic.cell;
    throw RuntimeError("Undefined Identifier: '" + std::string(name.Text()) + "' is unknown in this context");
}

// Looks a key up in an object. A map is searched itself, then along its "__isa" chain, then in the
// methods common to maps; other types have just their type's methods. foundIn receives the map
// that held the key, from which Invoke works out super; it stays untouched for a hit in a type's
// methods.
Value Machine::Member(const Value& obj, const Value& key, LookupCache* cache, Value* foundIn) {
    switch (obj.Type()) {
    case ValueType::Map: {
        const Value* cur = &obj;
        for (int depth = 0; depth < kMaxIsaDepth; ++depth) {
            ValueMap& m = cur->MapObj()->map;
            // The cache belongs to one instruction and serves the object itself; ancestors are
            // searched without it, so that they don't displace each other in it.
            const Value* v = (depth == 0 && cache) ? m.FindCached(key, *cache) : m.Find(key);
            if (v) {
                if (foundIn) *foundIn = *cur;
                return *v;
            }
            const Value* isa = m.Find(isaKey_);
            // A missing "__isa" or one that isn't a map ends the chain without an error; the key
            // may still be one of the general map methods.
            if (!isa || !isa->IsMap()) break;
            cur = isa;
        }
        if (const Value* v = TypeMap(ValueType::Map).MapObj()->map.Find(key)) return *v;
        KeyNotFound(key);
    }
    case ValueType::Null: throw RuntimeError("Null Reference: can't look up '" + KeyText(key) + "' of null");
    default: {
        ValueMap& methods = TypeMap(obj.Type()).MapObj()->map;
        if (const Value* v = cache ? methods.FindCached(key, *cache) : methods.Find(key)) return *v;
        throw RuntimeError("Key Not Found: '" + KeyText(key) + "' not found in " + TypeName(obj.Type()));
    }
    }
}

Value Machine::Index(const Value& obj, const Value& index, Value* foundIn) {
    switch (obj.Type()) {
    case ValueType::List:
        // A string index on a list asks for a method, so list["len"] finds the same function as
        // list.len.
        if (index.IsString()) return Member(obj, index, nullptr, foundIn);
        return obj.ListObj()->items[SeqIndex(index, obj.ListObj()->items.size(), "list")];
    case ValueType::String: {
        if (index.IsString()) return Member(obj, index, nullptr, foundIn);
        StringObject* s = obj.Str();
        size_t i = SeqIndex(index, s->Length(), "string");
        if (s->ascii) return Value(std::string_view(s->text).substr(i, 1));
        // Characters may take several bytes, so the text is cut between the byte positions of
        // character i and the one after it. In "aéb", index 1 gives bytes 1 to 3, the two bytes of
        // é. For ASCII text position and byte are the same and the line above suffices.
        size_t a = Engine::Utf8::Offset(s->text, i);
        size_t b = Engine::Utf8::Offset(s->text, i + 1);
        return Value(std::string_view(s->text).substr(a, b - a));
    }
    case ValueType::Map: return Member(obj, index, nullptr, foundIn);
    case ValueType::Null: throw RuntimeError("Null Reference: can't index into null");
    default:
        if (index.IsString()) return Member(obj, index, nullptr, foundIn);
        throw RuntimeError(std::string("Type Error: can't index into a ") + TypeName(obj.Type()));
    }
}

void Machine::SetIndex(const Value& obj, const Value& index, Value&& value) {
    switch (obj.Type()) {
    case ValueType::List: {
        auto& items = obj.ListObj()->items;
        // Assigning doesn't extend a list: an index equal to the length is refused like any other
        // beyond the end.
        items[SeqIndex(index, items.size(), "list")] = std::move(value);
        return;
    }
    case ValueType::Map:
        // The limit applies to new keys; a map that has reached it still accepts new values for
        // keys it holds.
        if (static_cast<double>(obj.MapObj()->map.Count()) >= kMaxResultSize && !obj.MapObj()->map.Contains(index))
            throw RuntimeError("Limit Exceeded: the map would be too large");
        obj.MapObj()->map.Set(index, std::move(value));
        return;
    case ValueType::String: throw RuntimeError("Type Error: strings can't be changed; build a new one instead");
    case ValueType::Null: throw RuntimeError("Null Reference: can't set an index of null");
    default: throw RuntimeError(std::string("Type Error: can't set an index of a ") + TypeName(obj.Type()));
    }
}

Value Machine::Slice(const Value& obj, const Value* from, const Value* to) {
    size_t len;
    if (obj.IsList()) len = obj.ListObj()->items.size();
    else if (obj.IsString()) len = obj.Str()->Length();
    else if (obj.IsNull()) throw RuntimeError("Null Reference: can't slice null");
    else throw RuntimeError(std::string("Type Error: can't slice a ") + TypeName(obj.Type()));
    // Turns an end of the slice into a position from 0 to len. A missing or null end takes the
    // default, a negative one counts from the end, and anything outside is pulled in rather than
    // refused. With length 5, -2 becomes 3 and -9 becomes first -4, then 0.
    auto bound = [&](const Value* v, long long dflt) {
        if (!v || v->IsNull()) return dflt;
        long long i = Engine::SaturateToInt<long long>(v->ToDouble());
        auto n = static_cast<long long>(len);
        if (i < 0) i += n;
        return std::clamp(i, 0LL, n);
    };
    long long a = bound(from, 0);
    long long b = bound(to, static_cast<long long>(len));
    // Ends in the wrong order give an empty result: from 4 to 2 becomes 4 to 4. The iterators and
    // substr below rely on a <= b.
    if (b < a) b = a;
    if (obj.IsList()) {
        const auto& items = obj.ListObj()->items;
        return Value::NewList(std::vector<Value>(items.begin() + a, items.begin() + b));
    }
    StringObject* s = obj.Str();
    if (s->ascii) return Value(std::string_view(s->text).substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
    size_t x = Engine::Utf8::Offset(s->text, static_cast<size_t>(a));
    size_t y = Engine::Utf8::Offset(s->text, static_cast<size_t>(b));
    return Value(std::string_view(s->text).substr(x, y - x));
}

// Repeats a list or string, also by a fraction. "abcd" times 2.5 gives whole = 2 and extra = 4 *
// 0.5 = 2, so "abcdabcdab".
Value Machine::Repeat(const Value& seq, double factor) {
    // Written as a negation so that NaN is caught along with zero and negative factors; all of
    // them give an empty sequence of the same kind.
    if (!(factor > 0)) return seq.IsList() ? Value::NewList() : Value("");
    double whole = std::floor(factor);
    size_t len = seq.IsList() ? seq.ListObj()->items.size() : seq.Str()->Length();
    // Checked before any memory is reserved, so a script can't claim a huge block with one short
    // expression.
    if (static_cast<double>(len) * factor > kMaxResultSize)
        throw RuntimeError("Limit Exceeded: the result of the repetition would be too large");
    auto reps = static_cast<size_t>(whole);
    auto extra = static_cast<size_t>(static_cast<double>(len) * (factor - whole));
    if (seq.IsList()) {
        const auto& items = seq.ListObj()->items;
        std::vector<Value> out;
        out.reserve(len * reps + extra);
        for (size_t r = 0; r < reps; ++r) out.insert(out.end(), items.begin(), items.end());
        out.insert(out.end(), items.begin(), items.begin() + static_cast<long>(extra));
        return Value::NewList(std::move(out));
    }
    const std::string& t = seq.Str()->text;
    std::string out;
    out.reserve(t.size() * reps + extra);
    for (size_t r = 0; r < reps; ++r) out += t;
    // extra counts characters, so for text beyond ASCII it has to be turned into a byte position
    // first, or the cut might fall inside a character.
    out += t.substr(0, seq.Str()->ascii ? extra : Engine::Utf8::Offset(t, extra));
    return Value(std::move(out));
}

// Maps are compared by identity, not by content. The walk begins at the first "__isa" link, so the
// map a itself isn't compared with b.
bool Machine::Isa(const Value& a, const Value& b) {
    if (b.IsNull()) return a.IsNull();
    if (!b.IsMap() || a.IsNull()) return false;
    // Comes before the check that a is a map, so strings, numbers and lists can be tested against
    // the map of their type.
    if (b.MapObj() == TypeMap(a.Type()).MapObj()) return true;
    if (!a.IsMap()) return false;
    const Value* cur = &a;
    for (int depth = 0; depth < kMaxIsaDepth; ++depth) {
        const Value* isa = cur->MapObj()->map.Find(isaKey_);
        if (!isa || !isa->IsMap()) return false;
        if (isa->MapObj() == b.MapObj()) return true;
        cur = isa;
    }
    return false;
}

// The general form of the operators, used when Run's quick paths for two numbers don't apply. Type
// pairs with a meaning of their own return early; what remains reaches the last switch, where
// equality and logic work for all types and everything else gives null.
Value Machine::Binary(Op op, const Value& a, const Value& b) {
    if (a.IsNumber()) {
        if (b.IsNumber() || b.IsNull()) {
            double x = a.Num(), y = b.IsNumber() ? b.Num() : 0.0;
            if (b.IsNull() && (op == Op::Eq || op == Op::Ne)) return Value::Bool(op == Op::Ne);
            switch (op) {
            case Op::Add: return Value(x + y);
            case Op::Sub: return Value(x - y);
            case Op::Mul: return Value(x * y);
            case Op::Div: return Value(x / y);
            case Op::Mod: return Value(Modulo(x, y));
            case Op::Pow: return Value(std::pow(x, y));
            case Op::And: return Value(Clamp01(x * y));
            case Op::Or: return Value(Clamp01(x + y - x * y));
            default: return Value::Bool(CompareNumbers(op, x, y));
            }
        }
        if (b.IsString() && op == Op::Add) return Value(FormatNumber(a.Num()) + b.Str()->text);
    } else if ((a.IsString() || a.IsList()) && b.IsNumber() && (op == Op::Mul || op == Op::Div)) {
        // Division repeats by the reciprocal: "abcd" / 2 is a factor of 0.5, which gives "ab".
        return Repeat(a, op == Op::Mul ? b.Num() : 1.0 / b.Num());
    } else if (a.IsString()) {
        const std::string& s = a.Str()->text;
        switch (op) {
        case Op::Add: {
            std::string t = b.ToString();
            if (static_cast<double>(s.size() + t.size()) > kMaxResultSize)
                throw RuntimeError("Limit Exceeded: the string would be too long");
            return Value(s + t);
        }
        case Op::Sub:
            if (b.IsString()) {
                const std::string& t = b.Str()->text;
                // Subtracting text removes it from the end if it is there: "file.txt" - ".txt"
                // gives "file". The length test comes first, as the start position would otherwise
                // wrap below zero.
                if (t.size() <= s.size() && s.compare(s.size() - t.size(), t.size(), t) == 0)
                    return Value(s.substr(0, s.size() - t.size()));
                return a;
            }
            if (b.IsNull()) return a;
            break;
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge:
            if (b.IsString()) {
                // Compares byte by byte, so capitals come before small letters. Just the sign of
                // the result counts, hence the comparison with 0.
                int c = s.compare(b.Str()->text);
                return Value::Bool(CompareNumbers(op, c, 0));
            }
            return Value();
        default: break;
        }
    } else if (a.IsList()) {
        if (op == Op::Add && b.IsList()) {
            if (static_cast<double>(a.ListObj()->items.size() + b.ListObj()->items.size()) > kMaxResultSize)
                throw RuntimeError("Limit Exceeded: the list would be too long");
            // A new list is built, so other variables holding the left operand don't see it
            // change. The elements are copied as values; a list inside it stays shared.
            std::vector<Value> out = a.ListObj()->items;
            const auto& more = b.ListObj()->items;
            out.insert(out.end(), more.begin(), more.end());
            return Value::NewList(std::move(out));
        }
    } else if (a.IsMap()) {
        if (op == Op::Add && b.IsMap()) {
            Value out = Value::NewMap();
            out.MapObj()->map = a.MapObj()->map;
            // The right side is entered last and wins for keys in both: {x: 1} + {x: 2} gives x =
            // 2. Entries no longer live are still present in the sequence and must be passed over.
            for (const auto& e : b.MapObj()->map.Entries())
                if (e.live) out.MapObj()->map.Set(e.key, e.value);
            return out;
        }
    }
    switch (op) {
    case Op::Eq: return Value::Bool(a.Equals(b));
    case Op::Ne: return Value::Bool(!a.Equals(b));
    case Op::And: return Value(Clamp01(Fuzzy(a) * Fuzzy(b)));
    case Op::Or: {
        double x = Fuzzy(a), y = Fuzzy(b);
        return Value(Clamp01(x + y - x * y));
    }
    default: return Value();
    }
}

// The general call. Slot k receives the result, argBase holds the first argument; the slots
// between hold what the callee came from. Frame means Run must continue in a new frame, Value that
// the result is in place, and Pending that the stack is as it was and the instruction has to run
// again. callee is taken by value because its stack slot may be overwritten here.
Machine::CallOutcome Machine::Invoke(Value callee, size_t k, size_t argBase, int argc, const Value* self,
                                     const Value* foundIn) {
    Value* S = stack_.data();
    if (callee.Type() == ValueType::Function) {
        FunctionObject* fo = callee.Func();
        FunctionProto* proto = fo->proto.get();
        const auto& ps = proto->params;
        // 1 when self fills the function's first parameter. It then counts towards the number of
        // arguments; otherwise self is passed beside them and uses up no parameter.
        size_t offset = (self && proto->selfFirst) ? 1 : 0;
        if (static_cast<size_t>(argc) + offset > ps.size()) throw RuntimeError("Too Many Arguments");
        if (proto->usesSlots) {
            // Slots start at the result slot k: parameters, then self, super and the other locals.
            Value selfValue = self ? *self : Value();
            Value superValue;
            if (foundIn && foundIn->IsMap()) {
                // Super starts from the map where the method was found, not from self. If C
                // derives from B and B from A, a method found in B gets A even when self is a C;
                // taking the parent of self would give B again and the method would call itself
                // without end.
                const Value* sup = foundIn->MapObj()->map.Find(isaKey_);
                if (sup) superValue = *sup;
            }
            auto nslots = static_cast<size_t>(proto->slotCount);
            size_t first = k + offset;
            // Moves the arguments down next to self. The target never lies above the source, since
            // offset is at most 1 and argBase at least k + 1, so going upwards doesn't overwrite
            // an argument still to be moved.
            for (size_t i = 0; i < static_cast<size_t>(argc); ++i) S[first + i] = std::move(S[argBase + i]);
            // Covers both the new slots and whatever the caller left above them, so that the
            // clearing below releases old values beyond the last slot too.
            size_t end = std::max(sp_, k + nslots);
            EnsureStack(end + static_cast<size_t>(proto->maxStack) + 16);
            S = stack_.data();
            for (size_t j = first + static_cast<size_t>(argc); j < end; ++j) S[j] = Value();
            for (size_t i = static_cast<size_t>(argc) + offset; i < ps.size(); ++i) S[k + i] = ps[i].defaultValue;
            for (size_t j = k + ps.size(); j < k + nslots; ++j) S[j] = Value::Unset();
            if (self && proto->selfSlot >= 0) S[k + static_cast<size_t>(proto->selfSlot)] = std::move(selfValue);
            if (foundIn && proto->superSlot >= 0) S[k + static_cast<size_t>(proto->superSlot)] = std::move(superValue);
            sp_ = k + nslots;
            PushFrame(proto, std::move(callee), static_cast<uint32_t>(k), static_cast<uint32_t>(k), Value(),
                      Value(fo->outer));
            return CallOutcome::Frame;
        }
        // Functions that don't keep their variables in slots get a map of locals instead, filled
        // by parameter name; a missing argument takes the parameter's default.
        Value locals = Value::NewMap();
        ValueMap& lm = locals.MapObj()->map;
        if (offset) lm.Set(selfKey_, *self);
        for (size_t i = 0; i < ps.size() - offset; ++i) {
            const Param& p = ps[i + offset];
            if (i < static_cast<size_t>(argc)) lm.Set(p.key, std::move(S[argBase + i]));
            else lm.Set(p.key, p.defaultValue);
        }
        // self can be read by name in the body even if the function doesn't declare it as a
        // parameter.
        if (self && !offset) lm.Set(selfKey_, *self);
        if (foundIn && foundIn->IsMap()) {
            const Value* sup = foundIn->MapObj()->map.Find(isaKey_);
            lm.Set(superKey_, sup ? *sup : Value());
        }
        for (size_t i = k; i < sp_; ++i) S[i] = Value();
        sp_ = k;
        Value outer = fo->outer;
        PushFrame(proto, std::move(callee), static_cast<uint32_t>(k), static_cast<uint32_t>(k), std::move(locals),
                  std::move(outer));
        return CallOutcome::Frame;
    }
    if (callee.Type() == ValueType::Intrinsic) {
        Intrinsic* f = callee.Intr();
        const auto& ps = f->Params();
        size_t offset = (self && f->SelfFirst()) ? 1 : 0;
        // A method call on the value below its arguments: self is already in place.
        if (offset && argBase == k + 1 && S[k].SameRef(*self))
            return CallInPlace(*f, k, k, static_cast<size_t>(argc) + 1);
        if (!offset) return CallInPlace(*f, argBase, k, static_cast<size_t>(argc));
        if (static_cast<size_t>(argc) + offset > ps.size()) throw RuntimeError("Too Many Arguments");
        if (!f->code) throw RuntimeError("Intrinsic '" + f->Name() + "' has no body");
        // self goes first; the standard methods have at most four parameters.
        std::array<Value, 4> small;
        std::vector<Value> big;
        if (ps.size() > small.size()) big.resize(ps.size());
        Value* argv = ps.size() > small.size() ? big.data() : small.data();
        argv[0] = *self;
        // Copied, not moved: if the function answers Pending, the same instruction runs again and
        // needs the arguments still on the stack.
        for (size_t i = 0; i < static_cast<size_t>(argc); ++i) argv[1 + i] = S[argBase + i];
        for (size_t i = static_cast<size_t>(argc) + 1; i < ps.size(); ++i) argv[i] = OwnCopy(ps[i].defaultValue);
        return CallIntrinsic(*f, argv, k, sp_);
    }
    // A value that isn't a function may stand where a call does, as long as there are no
    // arguments; the call then gives the value itself.
    if (argc > 0) throw RuntimeError("Too Many Arguments");
    for (size_t i = k + 1; i < sp_; ++i) S[i] = Value();
    S[k] = std::move(callee);
    sp_ = k + 1;
    return CallOutcome::Value;
}

// Finds the C++ method of a value that isn't a map, or returns nullptr to send the caller down the
// general path. Maps are left out since a field of their own may have the same name. Functions
// whose first parameter isn't self are refused, because the value's own slot is going to serve as
// the first argument.
Intrinsic* Machine::TypeMethod(const Value& obj, const Value& key, LookupCache& cache) {
    if (obj.IsMap() || obj.IsNull()) return nullptr;
    const Value* m = TypeMap(obj.Type()).MapObj()->map.FindCached(key, cache);
    if (!m || m->Type() != ValueType::Intrinsic || !m->Intr()->SelfFirst()) return nullptr;
    return m->Intr();
}

// Calls a C++ function on the arguments where they lie. first is the slot of parameter 0: for a
// method it equals k, as the object is both self and the place of the result; for a plain call it
// is k + 1, above the function.
Machine::CallOutcome Machine::CallInPlace(Intrinsic& f, size_t first, size_t k, size_t given) {
    const auto& ps = f.Params();
    if (given > ps.size()) throw RuntimeError("Too Many Arguments");
    if (!f.code) throw RuntimeError("Intrinsic '" + f.Name() + "' has no body");
    // The defaults go after the arguments; the stack stays as it was should the call not finish.
    size_t end = first + ps.size();
    EnsureStack(end + 1);
    Value* S = stack_.data();
    // These slots are above sp_, which isn't raised. If the call ends as Pending, clearing them is
    // all it takes to restore the stack.
    for (size_t i = first + given; i < end; ++i) S[i] = OwnCopy(ps[i - first].defaultValue);
    return CallIntrinsic(f, S + first, k, std::max(sp_, end));
}

// Runs the body and settles the stack. used is the end of the slots that may hold arguments or
// defaults and need releasing.
Machine::CallOutcome Machine::CallIntrinsic(Intrinsic& f, const Value* argv, size_t k, size_t used) {
    Value partial;
    bool resuming = hasPartial_;
    if (resuming) partial = std::move(partial_);
    // Cleared before the body runs: the state is meant for this one call, and a body that finishes
    // must not leave it behind for the next function.
    hasPartial_ = false;
    Context ctx(*this, f, argv, resuming ? &partial : nullptr);
    IntrinsicResult r = f.code(ctx);
    Value* S = stack_.data();
    if (!r.done) {
        // Releases just the defaults above the top. Arguments stay, since Run steps back and
        // executes the same instruction again.
        for (size_t i = sp_; i < used; ++i) S[i] = Value();
        partial_ = std::move(r.value);
        hasPartial_ = true;
        return CallOutcome::Pending;
    }
    for (size_t i = k + 1; i < used; ++i) S[i] = Value();
    S[k] = std::move(r.value);
    sp_ = k + 1;
    return CallOutcome::Value;
}

// Every operation, in the order of Op.
// clang-format off
#define QV_OPS(X) \
    X(PushConst) X(PushNull) X(Pop) X(Dup) X(Dup2) X(LoadVar) X(StoreVar) X(LoadSlot) X(StoreSlot) \
    X(LoadLocals) X(LoadGlobals) X(LoadOuter) X(GetIndex) X(GetMember) X(GetSuper) X(SetIndex) X(Slice) \
    X(Call) X(CallMethod) X(CallIndex) X(CallSuper) X(Add) X(Sub) X(Mul) X(Div) X(Mod) X(Pow) X(Eq) X(Ne) \
    X(Lt) X(Le) X(Gt) X(Ge) X(CompareKeep) X(And) X(Or) X(Not) X(Neg) X(AndJump) X(OrJump) X(Isa) X(New) \
    X(MakeList) X(MakeMap) X(MakeFunc) X(Jump) X(JumpIfFalse) X(ForPrep) X(ForNext) X(Return) X(Halt) \
    X(LoadSlotBinary) X(LoadVarBinary) X(PushConstPair) X(LoadSlotPair) X(LoadVarPair) X(PushConstMeet) \
    X(LoadSlotMeet) X(LoadVarMeet) X(LoadSlotReturn) X(LoadSlotMember) X(LoadVarMember) X(LoadSlotStore)
// clang-format on

namespace {
#define QV_OP_NUMBER(name) static_cast<int>(Op::name),
// Holds the number of each operation in list order, so the check below can compare it with its
// position. The jump table in Run is built from the same list and indexed by the operation's
// number, so one name out of place would run the wrong code; here it fails to compile.
constexpr int kOpOrder[] = {QV_OPS(QV_OP_NUMBER)};
#undef QV_OP_NUMBER
constexpr bool InOpOrder() {
    for (size_t i = 0; i < std::size(kOpOrder); ++i)
        if (kOpOrder[i] != static_cast<int>(i)) return false;
    return true;
}
static_assert(InOpOrder() && std::size(kOpOrder) == kOpCount, "QV_OPS must list every operation in the order of Op");
} // namespace

// Runs until the script ends, fails, exceeds its time or, with returnEarly, has to pause. After
// Yielded the frames keep their positions and the next call goes on from there. After the other
// results no frames are left, so a further call returns Done at once until Restart.
RunResult Machine::Run(double timeLimit, bool returnEarly) {
    if (frames_.empty()) return RunResult::Done;
    // The coarse clock (a few milliseconds of resolution) is ample for a limit in seconds and
    // costs a fraction of the precise one, which matters for runs of a few hundred nanoseconds.
    runStart_ = CoarseSeconds();
    // The limit holds for this call of Run, not for the whole life of the script: a run resumed
    // after Yielded gets its full time again.
    runLimit_ = timeLimit;
    budget_ = kCheckInterval;
    // A reference, so that the loops below and CheckCall count down the same number.
    int& budget = budget_;
    // The running function's code and the next instruction in it.
    const Instr* code = frames_.back().proto->code.data();
    const Instr* ip = code + frames_.back().pc;
    auto timeUp = [&] { return CoarseSeconds() - runStart_ > timeLimit; };

    // Arithmetic and comparison of [a, b], b being the constant c when so flagged; the result
    // replaces a.
    auto binaryOp = [this](const Instr& in, Value* S, const Value* K, auto numeric) {
        // With a constant on the right there is just one operand on the stack and its height
        // doesn't change; otherwise b is on top and has to be dropped after a takes the result.
        bool k = in.flag & kRightConst;
        Value& a = S[sp_ - (k ? 1 : 2)];
        const Value& b = k ? K[in.c] : S[sp_ - 1];
        if (a.IsNumber() && b.IsNumber()) {
            // Numbers hold no references: nothing to release in either operand.
            a.Fill(numeric(a.Num(), b.Num()));
            if (!k) --sp_;
            return;
        }
        a = Binary(in.op, a, b);
        if (!k) S[--sp_] = Value();
    };
    // The StoreSlot or StoreVar at st, storing v.
    auto store = [this](const Instr& st, Value&& v, Frame* fr, Value* S, const Value* K, LookupCache* caches)
        __attribute__((always_inline)) {
        if (st.op == Op::StoreSlot) {
            S[fr->base + static_cast<uint32_t>(st.a)] = std::move(v);
            return;
        }
        ValueMap& m = fr->locals.MapObj()->map;
        // Assignment writes to the frame's own locals and never to an outer scope. The first store
        // at an instruction goes through the name and fills the cache; later ones can write
        // straight to the cell.
        if (Value* hit = m.CachedHit(caches[st.b])) *hit = std::move(v);
        else m.SetCached(K[st.a], std::move(v), caches[st.b]);
    };
    // A comparison, popping its result and jumping to a when false if so flagged.
    auto compareOp = [this, &binaryOp, &code](const Instr& in, Value* S, const Value* K, const Instr*& ip, auto test) {
        bool k = in.flag & kRightConst;
        const Value& a = S[sp_ - (k ? 1 : 2)];
        const Value& b = k ? K[in.c] : S[sp_ - 1];
        if ((in.flag & kJumpIfFalse) && a.IsNumber() && b.IsNumber()) {
            // Numbers hold no references: the operands are dropped without releasing them.
            bool t = test(a.Num(), b.Num());
            sp_ -= k ? 1 : 2;
            if (!t) ip = code + in.a;
            return;
        }
        // For other types the result goes over the stack, where binaryOp leaves it in place of the
        // operands; a following jump then has to pop it again.
        binaryOp(in, S, K, [&test](double x, double y) { return Value::Bool(test(x, y)); });
        if (in.flag & kJumpIfFalse) {
            bool t = S[sp_ - 1].ToBool();
            S[--sp_] = Value();
            if (!t) ip = code + in.a;
        }
    };

    // The value a plain load (PushConst, LoadSlot or LoadVar) pushes, or nullptr when it must run
    // alone: an unset slot looks further, a function may have to be called.
    auto operand = [this](Op kind, const Instr& x, Frame* fr, Value* S, const Value* K, LookupCache* caches)
                       __attribute__((always_inline))
                           ->const Value* {
        if (kind == Op::PushConst) return &K[x.a];
        const Value* v = kind == Op::LoadSlot ? &S[fr->base + static_cast<uint32_t>(x.a)]
                                              : CachedVar(*fr, caches + x.b);
        // The unset marker is looked for among functions alone, so a number or string passes with
        // a single test. A set flag means the name stands for a call, which the plain load has to
        // carry out.
        if (!v || (v->IsFunction() && (x.flag || v->IsUnset()))) return nullptr;
        return v;
    };

        // Each operation's code ends in a jump of its own to the next operation's label (the compiler
        // copies the jump before the switch into every case), so the processor predicts it from the
        // operation it follows instead of from one jump shared by all: the switch only names the cases.
#define QV_OP_ADDRESS(name) &&op_##name,
    static const void* const kDispatch[] = {QV_OPS(QV_OP_ADDRESS)};
#undef QV_OP_ADDRESS

    try {
        for (;;) {
        reload:
            // Everything below is derived from the top frame. A call or return may move the frames
            // or the stack, and the running code changes with it, so each of them comes back
            // through reload.
            Frame* fr = &frames_.back();
            FunctionProto* proto = fr->proto;
            code = proto->code.data();
            const Value* K = proto->consts.data();
            LookupCache* caches = proto->caches.data();
            ip = code + fr->pc;
            // Only a call can grow the stack: S is taken again after each.
            Value* S = stack_.data();
            for (;;) {
                // ip already names the next instruction while this one runs. Repeating an
                // instruction therefore means stepping back by one, and error lines are taken from
                // ip - 1.
                const Instr& in = *ip++;
                const Instr* loop;  // the ForNext being run
                const Value* first; // the first operand of a pair or of two that meet
                struct {
                    Intrinsic* f;
                    size_t first, k, given;
                } inPlace; // a standard function called on its arguments where they lie (callInPlace)
                goto* kDispatch[static_cast<uint8_t>(in.op)];
                switch (in.op) {
                case Op::PushConst:
                op_PushConst:
                    S[sp_++].Fill(K[in.a]);
                    break;
                case Op::PushNull:
                op_PushNull:
                    S[sp_++] = Value();
                    break;
                case Op::Pop:
                op_Pop:
                    S[--sp_] = Value();
                    break;
                case Op::Dup:
                op_Dup:
                    S[sp_] = S[sp_ - 1];
                    ++sp_;
                    break;
                case Op::Dup2:
                op_Dup2:
                    S[sp_] = S[sp_ - 2];
                    S[sp_ + 1] = S[sp_ - 1];
                    sp_ += 2;
                    break;
                case Op::LoadSlotBinary:
                op_LoadSlotBinary:
                    first = &S[fr->base + static_cast<uint32_t>(in.a)];
                    goto loadedBinary;
                case Op::LoadVarBinary:
                op_LoadVarBinary:
                    first = CachedVar(*fr, caches + in.b);
                loadedBinary : {
                    const Value* vp = first;
                    // When the shortcut doesn't fit, nothing has been changed yet and ip still
                    // points at the operation. The load then runs by itself and the operation
                    // follows as an ordinary instruction. The other fused instructions fall back
                    // in the same way.
                    if (!vp || !vp->IsNumber()) goto load;
                    const Instr& bin = *ip;
                    const bool k = bin.flag & kRightConst;
                    // With a constant the loaded value is the left operand, as n in n - 1. Without
                    // one the left operand is already on the stack and the loaded value is the
                    // right one, as n in a * b + n. The order matters for subtraction, division
                    // and comparison.
                    const Value& x = k ? *vp : S[sp_ - 1];
                    const Value& y = k ? K[bin.c] : *vp;
                    if (!x.IsNumber() || !y.IsNumber()) goto load;
                    ++ip;
                    // A number left above the stack top holds no reference: it needs no release.
                    if (bin.flag & kJumpIfFalse) {
                        const bool t = NumberOp(bin.op, x.Num(), y.Num()) != 0;
                        if (!k) --sp_;
                        if (!t) ip = code + bin.a;
                        break;
                    }
                    const double r = NumberOp(bin.op, x.Num(), y.Num());
                    if (bin.flag & kStoreNext) {
                        if (!k) --sp_;
                        // The store that follows is done here and stepped over, so the result
                        // never reaches the stack.
                        store(*ip++, Value(r), fr, S, K, caches);
                    } else if (k) {
                        S[sp_++].Fill(r);
                    } else {
                        S[sp_ - 1].Fill(r); // was the number x
                    }
                    if (bin.flag & kReturnNext) goto returnTop;
                    break;
                }
                // Each kind of first operand has its own entry, which leaves no test of the kind.
                case Op::PushConstPair:
                op_PushConstPair:
                    first = &K[in.a];
                    goto pair;
                case Op::LoadSlotPair:
                op_LoadSlotPair:
                    first = operand(Op::LoadSlot, in, fr, S, K, caches);
                    goto pair;
                case Op::LoadVarPair:
                op_LoadVarPair:
                    first = operand(Op::LoadVar, in, fr, S, K, caches);
                pair : {
                    const Value* second = first ? operand(ip->op, *ip, fr, S, K, caches) : nullptr;
                    if (!second) {
                        // The shared load code knows slots and variables but no constants, so a
                        // constant is pushed right here; the second load then runs as the next
                        // instruction.
                        if (in.op != Op::PushConstPair) goto load;
                        S[sp_++] = K[in.a];
                        break;
                    }
                    S[sp_].Fill(*first);
                    S[sp_ + 1].Fill(*second);
                    sp_ += 2;
                    ++ip;
                    break;
                }
                case Op::PushConstMeet:
                op_PushConstMeet:
                    first = &K[in.a];
                    goto meet;
                case Op::LoadSlotMeet:
                op_LoadSlotMeet:
                    first = operand(Op::LoadSlot, in, fr, S, K, caches);
                    goto meet;
                case Op::LoadVarMeet:
                op_LoadVarMeet:
                    first = operand(Op::LoadVar, in, fr, S, K, caches);
                meet : {
                    // Here ip is at the second load and ip[1] at the operation. For a + b both
                    // values are read where they are kept and just the sum is pushed, which saves
                    // two pushes and two pops.
                    const Instr& next = *ip;
                    const Value* second = !first ? nullptr
                                          : next.op == Op::LoadSlotBinary
                                              ? operand(Op::LoadSlot, next, fr, S, K, caches)
                                              : operand(Op::LoadVar, next, fr, S, K, caches);
                    if (!second || !first->IsNumber() || !second->IsNumber()) {
                        // Each runs alone: the first here, the second as the next instruction.
                        if (in.op != Op::PushConstMeet) goto load;
                        S[sp_++] = K[in.a];
                        break;
                    }
                    const Instr& bin = ip[1];
                    ip += 2;
                    if (bin.flag & kJumpIfFalse) {
                        if (NumberOp(bin.op, first->Num(), second->Num()) == 0) ip = code + bin.a;
                        break;
                    }
                    const double r = NumberOp(bin.op, first->Num(), second->Num());
                    if (bin.flag & kStoreNext) {
                        store(*ip++, Value(r), fr, S, K, caches);
                    } else {
                        S[sp_++].Fill(r);
                    }
                    if (bin.flag & kReturnNext) goto returnTop;
                    break;
                }
                case Op::LoadSlotReturn:
                op_LoadSlotReturn : {
                    const Value& v = S[fr->base + static_cast<uint32_t>(in.a)];
                    if (v.IsFunction() && (in.flag || v.IsUnset())) goto load;
                    S[sp_++].Fill(v);
                    goto returnTop;
                }
                case Op::LoadSlotMember:
                op_LoadSlotMember:
                    first = &S[fr->base + static_cast<uint32_t>(in.a)];
                    goto member;
                case Op::LoadVarMember:
                op_LoadVarMember:
                    first = CachedVar(*fr, caches + in.b);
                member : {
                    // A map's own field that is not to be called, as GetMember's first path reads it.
                    if (!first || !first->IsMap()) goto load;
                    const Instr& get = *ip;
                    const Value* field = first->MapObj()->map.FindCached(K[get.a], caches[get.b]);
                    // Not in the map itself, or a function to be called: both need GetMember's
                    // full path, with the ancestors and self, so the map is loaded alone first.
                    if (!field || (get.flag && field->IsFunction())) goto load;
                    S[sp_++].Fill(*field);
                    ++ip;
                    break;
                }
                case Op::LoadSlotStore:
                op_LoadSlotStore : {
                    const Value& v = S[fr->base + static_cast<uint32_t>(in.a)];
                    if (v.IsFunction() && (in.flag || v.IsUnset())) goto load;
                    store(*ip++, Value(v), fr, S, K, caches);
                    break;
                }
                case Op::LoadVar:
                op_LoadVar:
                case Op::LoadSlot:
                op_LoadSlot:
                load : {
                    const Value* vp;
                    // The two kinds of load use their operands differently: a slot load has the
                    // slot in a, the name in b and the caches in c; a variable load has the name
                    // in a and the caches in b.
                    if (in.op == Op::LoadSlot || in.op == Op::LoadSlotBinary || in.op == Op::LoadSlotPair ||
                        in.op == Op::LoadSlotReturn || in.op == Op::LoadSlotStore || in.op == Op::LoadSlotMeet ||
                        in.op == Op::LoadSlotMember) {
                        vp = &S[fr->base + static_cast<uint32_t>(in.a)];
                        if (vp->IsUnset()) vp = &FindVar(K[in.b], caches + in.c, *fr);
                    } else if (const Value* hit = CachedVar(*fr, caches + in.b)) {
                        vp = hit;
                    } else {
                        vp = &FindVar(K[in.a], caches + in.b, *fr);
                    }
                    const Value& v = *vp;
                    if (in.flag && v.IsFunction()) {
                        size_t k = sp_;
                        S[sp_++] = v;
                        // Saved before the call, because the new frame's return comes back through
                        // reload, which takes the position from here. CallLines reads it too.
                        fr->pc = static_cast<uint32_t>(ip - code);
                        CallOutcome out = Invoke(S[k], k, k + 1, 0, nullptr, nullptr);
                        S = stack_.data();
                        if (out == CallOutcome::Frame) goto reload;
                        if (out == CallOutcome::Pending) {
                            // The function was pushed by this instruction and will be pushed again
                            // when it is repeated, so it has to be taken off first.
                            sp_ = k;
                            S[k] = Value();
                            --ip;
                            goto pending;
                        }
                        if (yieldRequested_) goto yielded;
                    } else {
                        S[sp_++].Fill(v);
                    }
                    break;
                }
                case Op::StoreVar:
                op_StoreVar:
                case Op::StoreSlot:
                op_StoreSlot:
                    store(in, std::move(S[--sp_]), fr, S, K, caches);
                    break;
                case Op::LoadLocals:
                op_LoadLocals:
                    S[sp_++] = fr->locals;
                    break;
                case Op::LoadGlobals:
                op_LoadGlobals:
                    S[sp_++] = globals_;
                    break;
                case Op::LoadOuter:
                op_LoadOuter:
                    // A function made at the top level keeps no outer scope, so null stands for
                    // the globals here.
                    S[sp_++] = fr->outer.IsMap() ? fr->outer : globals_;
                    break;
                case Op::GetMember:
                op_GetMember:
                case Op::GetIndex:
                op_GetIndex : {
                    if (in.op == Op::GetMember && S[sp_ - 1].IsMap()) {
                        // A field of the map itself that is not to be called: no class chain, no self.
                        const Value* field = S[sp_ - 1].MapObj()->map.FindCached(K[in.a], caches[in.b]);
                        if (field && !(in.flag && field->IsFunction())) {
                            Value v = *field; // before the map, which may be the only owner, is let go
                            S[sp_ - 1] = std::move(v);
                            break;
                        }
                    } else if (in.op == Op::GetMember && in.flag) {
                        // A standard method of a string or list called without arguments ("abc".upper).
                        if (Intrinsic* f = TypeMethod(S[sp_ - 1], K[in.a], caches[in.b])) {
                            inPlace = {f, sp_ - 1, sp_ - 1, 1};
                            goto callInPlace;
                        }
                    }
                    Value foundIn;
                    Value v;
                    size_t objSlot;
                    if (in.op == Op::GetMember) {
                        objSlot = sp_ - 1;
                        v = Member(S[objSlot], K[in.a], caches + in.b, &foundIn);
                    } else {
                        objSlot = sp_ - 2;
                        v = Index(S[objSlot], S[sp_ - 1], &foundIn);
                    }
                    if (in.flag && v.IsFunction()) {
                        // Invoke writes over the object's slot, so self needs a reference of its
                        // own.
                        Value self = S[objSlot];
                        fr->pc = static_cast<uint32_t>(ip - code);
                        CallOutcome out = Invoke(std::move(v), objSlot, sp_, 0, &self, &foundIn);
                        S = stack_.data();
                        if (out == CallOutcome::Frame) goto reload;
                        if (out == CallOutcome::Pending) {
                            --ip;
                            goto pending;
                        }
                        if (yieldRequested_) goto yielded;
                    } else {
                        for (size_t i = objSlot + 1; i < sp_; ++i) S[i] = Value();
                        S[objSlot] = std::move(v);
                        sp_ = objSlot + 1;
                    }
                    break;
                }
                case Op::GetSuper:
                op_GetSuper:
                case Op::CallSuper:
                op_CallSuper : {
                    int argc = in.op == Op::CallSuper ? in.b : 0;
                    const Value* sup;
                    const Value* selfp;
                    if (proto->usesSlots) {
                        sup = &S[fr->base + static_cast<uint32_t>(proto->superSlot)];
                        selfp = &S[fr->base + static_cast<uint32_t>(proto->selfSlot)];
                    } else {
                        ValueMap& lm = fr->locals.MapObj()->map;
                        sup = lm.Find(superKey_);
                        selfp = lm.Find(selfKey_);
                    }
                    if (!sup || !sup->IsMap()) throw RuntimeError("'super' is not a map here");
                    // The method called through super gets the current object as self, not the
                    // parent map, so it works on the fields of the same object.
                    Value self = selfp && !selfp->IsUnset() ? *selfp : Value();
                    Value foundIn;
                    Value v = Member(*sup, K[in.a], nullptr, &foundIn);
                    // CallSuper has a free slot waiting below its arguments for the result;
                    // GetSuper has none and makes it on the next line.
                    size_t k = in.op == Op::CallSuper ? sp_ - static_cast<size_t>(argc) - 1 : sp_;
                    if (in.op == Op::GetSuper) S[sp_++] = Value();
                    if (in.op == Op::GetSuper && !(in.flag && v.IsFunction())) {
                        S[k] = std::move(v);
                        break;
                    }
                    fr->pc = static_cast<uint32_t>(ip - code);
                    CallOutcome out = Invoke(std::move(v), k, k + 1, argc, &self, &foundIn);
                    S = stack_.data();
                    if (out == CallOutcome::Frame) goto reload;
                    if (out == CallOutcome::Pending) {
                        // Takes off the slot added above, as the repeated instruction adds it
                        // again.
                        if (in.op == Op::GetSuper) --sp_;
                        --ip;
                        goto pending;
                    }
                    if (yieldRequested_) goto yielded;
                    break;
                }
                case Op::SetIndex:
                op_SetIndex:
                    SetIndex(S[sp_ - 3], S[sp_ - 2], std::move(S[sp_ - 1]));
                    S[sp_ - 3] = Value();
                    S[sp_ - 2] = Value();
                    sp_ -= 3;
                    break;
                case Op::Slice:
                op_Slice : {
                    // Bit 1 says that a start was given, bit 2 an end. The end, if present, is on
                    // top; the start is right above the sequence.
                    int n = ((in.flag & 1) ? 1 : 0) + ((in.flag & 2) ? 1 : 0);
                    size_t objSlot = sp_ - static_cast<size_t>(n) - 1;
                    const Value* from = (in.flag & 1) ? &S[objSlot + 1] : nullptr;
                    const Value* to = (in.flag & 2) ? &S[sp_ - 1] : nullptr;
                    Value r = Slice(S[objSlot], from, to);
                    for (size_t i = objSlot + 1; i < sp_; ++i) S[i] = Value();
                    S[objSlot] = std::move(r);
                    sp_ = objSlot + 1;
                    break;
                }
                case Op::Call:
                op_Call : {
                    // The two calls that need no general path: a script function keeping its
                    // variables in slots, and a number function of one number.
                    const Value& f = S[sp_ - static_cast<size_t>(in.a) - 1];
                    if (f.Type() == ValueType::Function && f.Func()->proto->usesSlots) {
                        fr->pc = static_cast<uint32_t>(ip - code);
                        EnterSlots(f.Func(), sp_ - static_cast<size_t>(in.a) - 1, in.a);
                        goto reload;
                    }
                    if (f.Type() == ValueType::Intrinsic) {
                        // Works for exactly one argument that is a number. Anything else, say a
                        // string, goes through the full call, where the body sees the argument
                        // itself.
                        if (in.a == 1 && f.Intr()->numeric && S[sp_ - 1].IsNumber()) {
                            const double r = f.Intr()->numeric(S[sp_ - 1].Num());
                            --sp_;              // a number
                            S[sp_ - 1].Fill(r); // was the intrinsic
                            break;
                        }
                        // The arguments are used where they lie, the function staying below them.
                        const size_t k = sp_ - static_cast<size_t>(in.a) - 1;
                        inPlace = {f.Intr(), k + 1, k, static_cast<size_t>(in.a)};
                        goto callInPlace;
                    }
                    goto anyCall;
                }
                case Op::CallMethod:
                op_CallMethod : {
                    // A standard method of a string or list (push, upper, ...): the type's table
                    // names it, and the value below the arguments is its self where it lies.
                    const size_t k = sp_ - static_cast<size_t>(in.b) - 1;
                    Intrinsic* f = TypeMethod(S[k], K[in.a], caches[in.c]);
                    if (!f) goto anyCall;
                    inPlace = {f, k, k, static_cast<size_t>(in.b) + 1};
                    goto callInPlace;
                }
                callInPlace : {
                    fr->pc = static_cast<uint32_t>(ip - code);
                    const CallOutcome out = CallInPlace(*inPlace.f, inPlace.first, inPlace.k, inPlace.given);
                    S = stack_.data();
                    if (out == CallOutcome::Pending) {
                        --ip;
                        goto pending;
                    }
                    if (yieldRequested_) goto yielded;
                    break;
                }
                case Op::CallIndex:
                op_CallIndex:
                anyCall : {
                    int argc = in.op == Op::CallMethod ? in.b : in.a;
                    size_t k, argBase;
                    Value callee, self, foundIn;
                    bool hasSelf = false;
                    if (in.op == Op::Call) {
                        k = sp_ - static_cast<size_t>(argc) - 1;
                        argBase = k + 1;
                        // A script function's slot is reused by its frame; anything else must stay
                        // on the stack in case the call does not finish and runs again.
                        if (S[k].Type() == ValueType::Function) callee = std::move(S[k]);
                        else callee = S[k];
                    } else if (in.op == Op::CallMethod) {
                        k = sp_ - static_cast<size_t>(argc) - 1;
                        argBase = k + 1;
                        callee = Member(S[k], K[in.a], caches + in.c, &foundIn);
                        self = S[k];
                        hasSelf = true;
                    } else {
                        // The stack is [object, index, arguments], so the arguments begin two
                        // slots above the result, not one.
                        k = sp_ - static_cast<size_t>(argc) - 2;
                        argBase = k + 2;
                        callee = Index(S[k], S[k + 1], &foundIn);
                        self = S[k];
                        hasSelf = true;
                    }
                    fr->pc = static_cast<uint32_t>(ip - code);
                    CallOutcome out = Invoke(std::move(callee), k, argBase, argc, hasSelf ? &self : nullptr,
                                             hasSelf ? &foundIn : nullptr);
                    S = stack_.data();
                    if (out == CallOutcome::Frame) goto reload;
                    if (out == CallOutcome::Pending) {
                        --ip;
                        goto pending;
                    }
                    if (yieldRequested_) goto yielded;
                    break;
                }
                case Op::Add:
                op_Add:
                    binaryOp(in, S, K, [](double x, double y) { return Value(x + y); });
                    goto arithmeticDone;
                case Op::Sub:
                op_Sub:
                    binaryOp(in, S, K, [](double x, double y) { return Value(x - y); });
                    goto arithmeticDone;
                case Op::Mul:
                op_Mul:
                    binaryOp(in, S, K, [](double x, double y) { return Value(x * y); });
                    goto arithmeticDone;
                case Op::Div:
                op_Div:
                    binaryOp(in, S, K, [](double x, double y) { return Value(x / y); });
                    goto arithmeticDone;
                case Op::Mod:
                op_Mod:
                    binaryOp(in, S, K, [](double x, double y) { return Value(Modulo(x, y)); });
                    goto arithmeticDone;
                case Op::Pow:
                op_Pow:
                    binaryOp(in, S, K, [](double x, double y) { return Value(std::pow(x, y)); });
                arithmeticDone:
                    // The next instruction is the store that takes this result; it is carried out
                    // here and skipped.
                    if (in.flag & kStoreNext) store(*ip++, std::move(S[--sp_]), fr, S, K, caches);
                    if (in.flag & kReturnNext) goto returnTop;
                    break;
                case Op::Eq:
                op_Eq:
                    compareOp(in, S, K, ip, [](double x, double y) { return x == y; });
                    break;
                case Op::Ne:
                op_Ne:
                    compareOp(in, S, K, ip, [](double x, double y) { return x != y; });
                    break;
                case Op::Lt:
                op_Lt:
                    compareOp(in, S, K, ip, [](double x, double y) { return x < y; });
                    break;
                case Op::Le:
                op_Le:
                    compareOp(in, S, K, ip, [](double x, double y) { return x <= y; });
                    break;
                case Op::Gt:
                op_Gt:
                    compareOp(in, S, K, ip, [](double x, double y) { return x > y; });
                    break;
                case Op::Ge:
                op_Ge:
                    compareOp(in, S, K, ip, [](double x, double y) { return x >= y; });
                    break;
                case Op::And:
                op_And:
                case Op::Or:
                op_Or : {
                    Value& a = S[sp_ - 2];
                    a = Binary(in.op, a, S[sp_ - 1]);
                    S[--sp_] = Value();
                    break;
                }
                case Op::CompareKeep:
                op_CompareKeep : {
                    // [acc, x, y] -> [acc * (x op y), y]
                    Value r = Binary(static_cast<Op>(in.a), S[sp_ - 2], S[sp_ - 1]);
                    // Used for chains such as 1 < x < 5: with x = 3 and acc = 1, the first step
                    // leaves [1, 3] and 3 is then compared with 5. One false link makes acc 0 and
                    // it stays 0. A comparison without a number as its result counts as 0.
                    double acc = S[sp_ - 3].ToDouble() * (r.IsNumber() ? r.Num() : 0.0);
                    S[sp_ - 3] = Value(acc);
                    S[sp_ - 2] = std::move(S[sp_ - 1]);
                    --sp_;
                    break;
                }
                case Op::Not:
                op_Not : {
                    Value& a = S[sp_ - 1];
                    a = Value(1.0 - Fuzzy(a));
                    break;
                }
                case Op::Neg:
                op_Neg : {
                    Value& a = S[sp_ - 1];
                    if (a.IsNumber()) a = Value(-a.Num());
                    else if (a.IsNull()) a = Value(0.0);
                    else throw RuntimeError(std::string("Type Error: can't negate a ") + TypeName(a.Type()));
                    break;
                }
                case Op::AndJump:
                op_AndJump : {
                    Value& a = S[sp_ - 1];
                    // A left side of 0 settles the and: 0 stays as the result and the right side
                    // isn't evaluated. Otherwise the value stays on the stack for And to combine,
                    // so 0.5 and 0.5 gives 0.25.
                    if (Fuzzy(a) == 0) {
                        a = Value(0.0);
                        ip = code + in.a;
                    }
                    break;
                }
                case Op::OrJump:
                op_OrJump : {
                    Value& a = S[sp_ - 1];
                    // Just a fully true left side settles the or. With 0.5 the right side is still
                    // evaluated, as it can raise the result: 0.5 or 0.5 gives 0.75.
                    if (Fuzzy(a) >= 1) {
                        a = Value(1.0);
                        ip = code + in.a;
                    }
                    break;
                }
                case Op::Isa:
                op_Isa : {
                    bool r = Isa(S[sp_ - 2], S[sp_ - 1]);
                    S[--sp_] = Value();
                    S[sp_ - 1] = Value::Bool(r);
                    break;
                }
                case Op::New:
                op_New : {
                    Value& a = S[sp_ - 1];
                    if (!a.IsMap())
                        throw RuntimeError("Type Error: 'new' needs a map, not " + std::string(TypeName(a.Type())));
                    Value m = Value::NewMap();
                    // The new map holds nothing but the link to its parent. Inherited fields are
                    // found through Member when read, and assigning one stores it in the new map
                    // without touching the parent.
                    m.MapObj()->map.Set(isaKey_, a);
                    a = std::move(m);
                    break;
                }
                case Op::MakeList:
                op_MakeList : {
                    size_t n = static_cast<size_t>(in.a);
                    Value list = Value::NewList(); // filled in place: a kept list's room serves
                    auto& items = list.ListObj()->items;
                    items.reserve(n);
                    for (size_t i = sp_ - n; i < sp_; ++i) items.push_back(std::move(S[i]));
                    sp_ -= n;
                    S[sp_++] = std::move(list);
                    break;
                }
                case Op::MakeMap:
                op_MakeMap : {
                    size_t n = static_cast<size_t>(in.a) * 2;
                    Value m = Value::NewMap();
                    ValueMap& mm = m.MapObj()->map;
                    for (size_t i = sp_ - n; i < sp_; i += 2) {
                        mm.Set(S[i], std::move(S[i + 1]));
                        S[i] = Value();
                    }
                    sp_ -= n;
                    S[sp_++] = std::move(m);
                    break;
                }
                case Op::MakeFunc:
                op_MakeFunc : {
                    auto* fo = new FunctionObject();
                    fo->proto = proto->children[static_cast<size_t>(in.a)];
                    // A top-level function's outer scope is the globals; holding them here would
                    // make a cycle (globals -> function -> globals) that is never freed.
                    if (fr->locals.IsMap() && fr->locals.MapObj() != globals_.MapObj()) fo->outer = fr->locals;
                    S[sp_++] = Value::FromObject(ValueType::Function, fo);
                    break;
                }
                case Op::Jump:
                op_Jump:
                    // Forward jumps are free, as they can't keep a script running; a jump back
                    // can, so it counts towards the time limit.
                    if (code + in.a < ip && --budget <= 0) {
                        budget = kCheckInterval;
                        if (timeUp()) goto timedOut;
                    }
                    ip = code + in.a;
                    // The end of a for loop: its next step runs here rather than after one more dispatch.
                    if (ip->op == Op::ForNext) {
                        loop = &*ip++;
                        goto forNext;
                    }
                    break;
                case Op::JumpIfFalse:
                op_JumpIfFalse : {
                    bool t = S[sp_ - 1].ToBool();
                    S[--sp_] = Value();
                    if (!t) ip = code + in.a;
                    break;
                }
                case Op::ForPrep:
                // Turns whatever is iterated into a list, so that ForNext has a single case.
                // Characters and map entries are collected beforehand, so changing the map inside
                // the loop doesn't affect it. A list is used as it is, and changes to it show.
                // Null gives no rounds.
                op_ForPrep : {
                    Value& seq = S[sp_ - 1];
                    if (seq.IsString()) {
                        std::vector<Value> chars;
                        std::string_view t = seq.Text();
                        for (size_t i = 0, j = 0; i < t.size(); i = j) {
                            j = Engine::Utf8::NextChar(t, i);
                            chars.emplace_back(t.substr(i, j - i));
                        }
                        seq = Value::NewList(std::move(chars));
                    } else if (seq.IsMap()) {
                        std::vector<Value> pairs;
                        for (const auto& e : seq.MapObj()->map.Entries()) {
                            if (!e.live) continue;
                            Value p = Value::NewMap();
                            p.MapObj()->map.Set(keyKey_, e.key);
                            p.MapObj()->map.Set(valueKey_, e.value);
                            pairs.push_back(std::move(p));
                        }
                        seq = Value::NewList(std::move(pairs));
                    } else if (seq.IsNull()) {
                        seq = Value::NewList();
                    } else if (!seq.IsList()) {
                        throw RuntimeError(std::string("Type Error: can't iterate over a ") + TypeName(seq.Type()));
                    }
                    S[sp_++] = Value(0.0);
                    break;
                }
                case Op::ForNext:
                op_ForNext:
                    loop = &in;
                forNext : {
                    if (--budget <= 0) {
                        budget = kCheckInterval;
                        if (timeUp()) goto timedOut;
                    }
                    auto& items = S[sp_ - 2].ListObj()->items;
                    auto i = static_cast<size_t>(S[sp_ - 1].Num());
                    // The length is read in each round: elements added during the loop are
                    // visited, and a list that has shrunk ends it early. The list and the counter
                    // stay on the stack at the exit.
                    if (i >= items.size()) {
                        ip = code + loop->b;
                        break;
                    }
                    const Value& item = items[i];                // the list below keeps it
                    S[sp_ - 1].Fill(static_cast<double>(i + 1)); // over the number it was
                    if (loop->flag) {
                        S[fr->base + static_cast<uint32_t>(loop->a)] = item;
                        break;
                    }
                    ValueMap& m = fr->locals.MapObj()->map;
                    if (Value* hit = m.CachedHit(caches[loop->c])) *hit = item;
                    else m.SetCached(K[loop->a], item, caches[loop->c]);
                    break;
                }
                case Op::Return:
                op_Return:
                    if (!in.flag) S[sp_++] = Value(); // returns null
                returnTop : {
                    // Moved out first, as the loop below clears the slots the result came from.
                    Value r = std::move(S[--sp_]);
                    size_t dst = fr->result;
                    // Only references need letting go: a number left above the top is harmless.
                    for (Value *p = S + dst + 1, *end = S + sp_; p < end; ++p)
                        if (p->IsRef()) *p = Value();
                    frames_.pop_back();
                    // Last, as the function in the result slot may be what keeps the code alive.
                    if (frames_.empty()) {
                        S[dst] = Value();
                        sp_ = dst;
                        return RunResult::Done;
                    }
                    S[dst] = std::move(r);
                    sp_ = dst + 1;
                    goto reload;
                }
                case Op::Halt:
                op_Halt:
                    // The end of the program drops the remaining values and frames, while the
                    // globals stay for the host or another run.
                    for (size_t i = 0; i < sp_; ++i) S[i] = Value();
                    sp_ = 0;
                    frames_.clear();
                    return RunResult::Done;
                default: __builtin_unreachable(); // the compiler emits no other operation
                }
            }
        pending:
            // ip was stepped back before coming here, so the saved position is the unfinished call
            // itself. It is repeated either when the host calls Run again or after the short sleep
            // below, which keeps the wait from using a whole core.
            frames_.back().pc = static_cast<uint32_t>(ip - code);
            if (returnEarly) return RunResult::Yielded;
            if (timeUp()) goto timedOut;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        yielded:
            yieldRequested_ = false;
            // Unlike a pending call, this one has finished and its result is on the stack, so the
            // run goes on with the next instruction.
            frames_.back().pc = static_cast<uint32_t>(ip - code);
            if (returnEarly) return RunResult::Yielded;
            continue;
        timedOut:
            // Thrown rather than handled here, so that a limit noticed in Run and one noticed in
            // CheckCall end in the same handler.
            throw TimeLimitReached{};
        }
    } catch (const TimeLimitReached&) {
        // Has to be worked out before frames_.clear(), since it reads the code of the top frame.
        // ip is one past the failing instruction, hence the - 1.
        int line = frames_.empty() ? 0 : frames_.back().proto->lines[ip > code ? ip - code - 1 : 0];
        frames_.clear();
        ClearStack();
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", timeLimit);
        owner.ReportError(ScriptError::Kind::Runtime,
                          std::string("Time Limit Exceeded: the script ran longer than ") + buf + " s", line);
        return RunResult::TimedOut;
    } catch (const RuntimeError& e) {
        int line = frames_.empty() ? 0 : frames_.back().proto->lines[ip > code ? ip - code - 1 : 0];
        frames_.clear();
        ClearStack();
        owner.ReportError(ScriptError::Kind::Runtime, e.what(), line);
        return RunResult::Error;
    } catch (const std::exception& e) {
        // Takes other standard exceptions, such as std::bad_alloc or one thrown by the body of a
        // C++ function, and makes them a script error, so that they don't leave Run with frames
        // and stack half changed.
        int line = frames_.empty() ? 0 : frames_.back().proto->lines[ip > code ? ip - code - 1 : 0];
        frames_.clear();
        ClearStack();
        owner.ReportError(ScriptError::Kind::Runtime, e.what(), line);
        return RunResult::Error;
    }
}

#undef QV_OPS

} // namespace MiniScript
