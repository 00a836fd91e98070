#include "engine/script/Value.h"

#include "engine/base/Numbers.h"
#include "engine/base/Utf8.h"
#include "engine/script/Bytecode.h"
#include "engine/script/Collector.h"
#include "engine/script/Intrinsic.h"
#include "engine/script/ValueMap.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace MiniScript {

namespace {
// Containers at depths 0 to 16 are opened; one at depth 17 is treated as a leaf. DeepHash and
// DeepEquals must stop at the same depth, or equal values could hash differently.
constexpr int kMaxDepth = 16;

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// Cleared on each call, so whatever a caller pushed into the shared vector is gone the next time a
// non-list is asked for its items. A reference kept from an earlier call sees that clearing too.
std::vector<Value>& EmptyItems() {
    static thread_local std::vector<Value> empty;
    empty.clear();
    return empty;
}

bool DeepEquals(const Value& a, const Value& b, int depth);

uint32_t DeepHash(const Value& v, int depth) {
    switch (v.Type()) {
    case ValueType::Null: return 0x9e3779b9u;
    case ValueType::Number: {
        double d = v.Num();
        if (d == 0) d = 0; // -0 and 0 are the same key
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        bits ^= bits >> 33;
        bits *= 0xff51afd7ed558ccdULL;
        bits ^= bits >> 33;
        return static_cast<uint32_t>(bits);
    }
    // The hash cached from HashText, which lets a map look up raw text without building a Value.
    case ValueType::String: return v.Str()->hash;
    case ValueType::List: {
        uint32_t h = 0x1234567u;
        if (depth > kMaxDepth) return h;
        // Multiplying by 31 before adding makes the order of items count, as it does in
        // DeepEquals.
        for (const auto& item : v.ListObj()->items) h = h * 31 + DeepHash(item, depth + 1);
        return h;
    }
    case ValueType::Map: {
        uint32_t h = 0x7654321u;
        if (depth > kMaxDepth) return h;
        // Entry hashes are summed, so two maps with the same pairs in a different insertion order
        // hash alike, as DeepEquals requires. The key's stored hash is reused; only values are
        // walked.
        for (const auto& e : v.MapObj()->map.Entries())
            if (e.live) h += e.hash ^ (DeepHash(e.value, depth + 1) * 0x45d9f3bu);
        return h;
    }
    case ValueType::Function:
    case ValueType::Intrinsic: {
        // Functions compare by identity, so the address is what gets hashed, with its upper half
        // folded into the lower 32 bits.
        auto p = reinterpret_cast<uintptr_t>(v.Type() == ValueType::Function ? static_cast<void*>(v.Obj())
                                                                             : static_cast<void*>(v.Intr()));
        return static_cast<uint32_t>(p ^ (p >> 32));
    }
    }
    return 0;
}

bool DeepEquals(const Value& a, const Value& b, int depth) {
    if (a.Type() != b.Type()) return false;
    switch (a.Type()) {
    case ValueType::Null: return true;
    case ValueType::Number: return a.Num() == b.Num();
    case ValueType::String:
        // Identity is tried first, then the cached hashes, so the texts are compared only when
        // they are likely to match.
        return a.Str() == b.Str() || (a.Str()->hash == b.Str()->hash && a.Str()->text == b.Str()->text);
    case ValueType::List: {
        if (a.ListObj() == b.ListObj()) return true;
        // Containers below the limit count as equal once their types match. This is what ends the
        // walk when two separate lists each contain themselves.
        if (depth > kMaxDepth) return true;
        const auto& x = a.ListObj()->items;
        const auto& y = b.ListObj()->items;
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!DeepEquals(x[i], y[i], depth + 1)) return false;
        return true;
    }
    case ValueType::Map: {
        if (a.MapObj() == b.MapObj()) return true;
        if (depth > kMaxDepth) return true;
        auto& x = a.MapObj()->map;
        auto& y = b.MapObj()->map;
        // Keys are unique within a map, so equal counts plus finding each live key of x in y prove
        // the key sets equal without a second pass from y.
        if (x.Count() != y.Count()) return false;
        for (const auto& e : x.Entries()) {
            if (!e.live) continue;
            const Value* other = y.Find(e.key);
            if (!other || !DeepEquals(e.value, *other, depth + 1)) return false;
        }
        return true;
    }
    case ValueType::Function: return a.Obj() == b.Obj();
    case ValueType::Intrinsic: return a.Intr() == b.Intr();
    }
    return false;
}

std::string QuoteString(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        // A quote inside the text is doubled: a"b becomes "a""b".
        if (c == '"') out += "\"\"";
        else out += c;
    }
    out += '"';
    return out;
}

// Gives the signature only, for example FUNCTION(a, b=1). A parameter whose default is null is
// shown without one. The generic lambda serves script functions and intrinsics, whose parameter
// lists need not have the same type.
std::string FunctionText(const Value& v) {
    std::string out = "FUNCTION(";
    auto addParams = [&](auto const& params) {
        bool first = true;
        for (const auto& p : params) {
            if (!first) out += ", ";
            first = false;
            out += p.name;
            if (!p.defaultValue.IsNull()) out += "=" + p.defaultValue.ToRepr();
        }
    };
    if (v.Type() == ValueType::Function) addParams(v.Func()->proto->params);
    else addParams(v.Intr()->Params());
    out += ")";
    return out;
}

std::string ReprDepth(const Value& v, int depth) {
    switch (v.Type()) {
    case ValueType::Null: return "null";
    case ValueType::String: return QuoteString(v.Text());
    case ValueType::List: {
        if (depth > kMaxDepth) return "[...]";
        std::string out = "[";
        bool first = true;
        for (const auto& item : v.ListObj()->items) {
            if (!first) out += ", ";
            first = false;
            out += ReprDepth(item, depth + 1);
        }
        return out + "]";
    }
    case ValueType::Map: {
        if (depth > kMaxDepth) return "{...}";
        std::string out = "{";
        bool first = true;
        for (const auto& e : v.MapObj()->map.Entries()) {
            if (!e.live) continue;
            if (!first) out += ", ";
            first = false;
            out += ReprDepth(e.key, depth + 1) + ": " + ReprDepth(e.value, depth + 1);
        }
        return out + "}";
    }
    default: return v.ToString();
    }
}
thread_local int g_destroyDepth = 0;
thread_local std::vector<std::pair<ValueType, Object*>> g_deferred;
thread_local bool g_anyDeferred = false; // read where g_deferred itself would cost a call

// Strings of a few characters, short lists and maps of a few fields come and go by the dozen in
// a run (a label built up, the objects a loop makes): those let go are kept, emptied, for the next
// ones made, which spares the allocator on both ends. Each thread keeps its own.
constexpr size_t kPoolLimit = 256;
constexpr size_t kSmallText = 32; // bytes of room a kept string may have
constexpr size_t kSmallList = 32; // items of room a kept list may have

struct Pools {
    std::vector<StringObject*> strings;
    std::vector<ListObject*> lists;
    std::vector<MapObject*> maps;
    Pools();
    ~Pools();
};
// The thread's pools while they exist: made with the thread's first string, list or map, gone
// with the thread (values let go after that, by other thread-local objects being destroyed, are
// deleted).
thread_local Pools* t_pools = nullptr;

Pools::Pools() { t_pools = this; }

Pools::~Pools() {
    t_pools = nullptr;
    for (StringObject* s : strings) delete s;
    for (ListObject* l : lists) delete l;
    for (MapObject* m : maps) delete m;
}

// The thread's pools, made on first use; null once gone (they are not made again).
Pools* ThreadPools() {
    if (t_pools) return t_pools;
    thread_local Pools pools;
    return t_pools;
}

template <class T>
T* Reuse(std::vector<T*> Pools::*kind) {
    Pools* pools = ThreadPools();
    if (!pools) return nullptr;
    auto& pool = pools->*kind;
    if (pool.empty()) return nullptr;
    T* o = pool.back();
    pool.pop_back();
    return o;
}

// A container taken again is as a new one: untracked until now, tracked by the collector current
// here.
template <class T>
T* Renew(T* c) {
    c->refs = 0;
    c->gcMarked = false;
    c->gcRefs = 0;
    if (Collector* k = Collector::Current()) k->Add(c);
    return c;
}

// Empties a container and keeps it, when there is room: emptying lets go of what it holds,
// which may come back here first.
template <class T, class Empty>
bool KeepContainer(T* c, std::vector<T*> Pools::*kind, Empty empty) {
    if ((t_pools->*kind).size() >= kPoolLimit) return false;
    empty(*c);
    if (c->gcOwner) c->gcOwner->Remove(c);
    auto& pool = t_pools->*kind;
    if (pool.size() >= kPoolLimit) return false;
    pool.push_back(c);
    return true;
}

void Measure(StringObject& s) {
    s.hash = HashText(s.text);
    s.ascii = IsAscii(s.text);
}

// Keeps an object nothing refers to for reuse when it is of a kind and size worth keeping.
bool Keep(ValueType t, Object* o) {
    if (!t_pools) return false;
    switch (t) {
    case ValueType::String: {
        auto* s = static_cast<StringObject*>(o);
        auto& pool = t_pools->strings;
        if (s->text.capacity() > kSmallText || pool.size() >= kPoolLimit) return false;
        pool.push_back(s);
        return true;
    }
    case ValueType::List: {
        auto* l = static_cast<ListObject*>(o);
        if (l->items.capacity() > kSmallList) return false;
        return KeepContainer(l, &Pools::lists, [](ListObject& x) { x.items.clear(); });
    }
    case ValueType::Map: {
        auto* m = static_cast<MapObject*>(o);
        if (!m->map.Small()) return false;
        return KeepContainer(m, &Pools::maps, [](MapObject& x) { x.map.Clear(); });
    }
    default: return false;
    }
}

void Free(ValueType t, Object* o) {
    if (!Keep(t, o)) delete o;
}
} // namespace

void Value::Destroy(ValueType t, Object* o) noexcept {
    // A string holds no values: letting it go cannot come back here.
    if (t == ValueType::String) {
        Free(t, o);
        return;
    }
    // A list nested 100000 deep would otherwise recurse once per level while being freed.
    if (g_destroyDepth > 64) {
        g_deferred.emplace_back(t, o);
        g_anyDeferred = true;
        return;
    }
    ++g_destroyDepth;
    Free(t, o);
    --g_destroyDepth;
    if (g_destroyDepth == 0 && g_anyDeferred) {
        g_anyDeferred = false;
        while (!g_deferred.empty()) {
            auto [dt, d] = g_deferred.back();
            g_deferred.pop_back();
            ++g_destroyDepth;
            Free(dt, d);
            --g_destroyDepth;
        }
    }
}

StringObject::StringObject(std::string s) : text(std::move(s)) { Measure(*this); }

size_t StringObject::Length() const { return ascii ? text.size() : Engine::Utf8::Length(text); }

namespace {
// A string object of one reference holding `s`: a kept one when there is one.
template <class Text>
StringObject* NewString(Text&& s) {
    StringObject* so = Reuse(&Pools::strings);
    if (so) {
        so->text = std::forward<Text>(s);
        Measure(*so);
    } else {
        so = new StringObject(std::string(std::forward<Text>(s)));
    }
    so->refs = 1;
    return so;
}
} // namespace

Value::Value(std::string_view s) : type_(ValueType::String) { obj_ = NewString(s); }

Value::Value(std::string&& s) : type_(ValueType::String) { obj_ = NewString(std::move(s)); }

Value Value::NewList(std::vector<Value> items) {
    ListObject* l = Reuse(&Pools::lists);
    if (l) Renew(l);
    else l = new ListObject();
    // A kept list's room serves unless the items come with room of their own.
    if (items.capacity() > 0) l->items = std::move(items);
    return FromObject(ValueType::List, l);
}

Value Value::NewMap() {
    MapObject* m = Reuse(&Pools::maps);
    if (m) Renew(m);
    else m = new MapObject();
    return FromObject(ValueType::Map, m);
}

int Value::ToInt() const { return type_ == ValueType::Number ? Engine::SaturateToInt<int>(num_) : 0; }

bool Value::ToBool() const {
    switch (type_) {
    case ValueType::Null: return false;
    // NaN counts as true, since it differs from zero.
    case ValueType::Number: return num_ != 0;
    case ValueType::String: return !Str()->text.empty();
    case ValueType::List: return !ListObj()->items.empty();
    case ValueType::Map: return MapObj()->map.Count() > 0;
    default: return true;
    }
}

std::string Value::ToString() const {
    switch (type_) {
    case ValueType::Null: return "";
    case ValueType::Number: return FormatNumber(num_);
    case ValueType::String: return Str()->text;
    case ValueType::List:
    case ValueType::Map: return ReprDepth(*this, 0);
    case ValueType::Function:
    case ValueType::Intrinsic: return FunctionText(*this);
    }
    return "";
}

std::string Value::ToRepr() const { return ReprDepth(*this, 0); }


size_t Value::ListSize() const { return type_ == ValueType::List ? ListObj()->items.size() : 0; }

Value Value::ListItem(size_t i) const {
    // The index is unsigned, so a negative number converted to it becomes huge and also yields
    // null.
    if (type_ != ValueType::List || i >= ListObj()->items.size()) return Value();
    return ListObj()->items[i];
}

std::vector<Value>& Value::Items() const { return type_ == ValueType::List ? ListObj()->items : EmptyItems(); }

// Const covers only the handle: the list is shared, so every Value referring to it sees the new
// item. On a non-list the item is dropped.
void Value::ListPush(Value v) const {
    if (type_ == ValueType::List) ListObj()->items.push_back(std::move(v));
}

ValueMap& Value::Map() const {
    static thread_local ValueMap empty;
    if (type_ == ValueType::Map) return MapObj()->map;
    // Discards what a caller may have stored through an earlier reference, and renews the stamp so
    // that no LookupCache filled from it still matches.
    empty.Clear();
    return empty;
}

Value Value::MapGet(const Value& key) const {
    if (type_ != ValueType::Map) return Value();
    const Value* v = MapObj()->map.Find(key);
    // A missing key and a key stored with null give the same result here.
    return v ? *v : Value();
}

void Value::MapSet(Value key, Value v) const {
    if (type_ == ValueType::Map) MapObj()->map.Set(key, std::move(v));
}

bool Value::Equals(const Value& o) const {
    if (type_ == ValueType::Number && o.type_ == ValueType::Number) return num_ == o.num_;
    return DeepEquals(*this, o, 0);
}

uint32_t Value::DeepHash() const { return MiniScript::DeepHash(*this, 0); }

std::string FormatNumber(double v) {
    char buf[64];
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Whole numbers leave through this branch whatever their size, so 1e20 prints all its digits
    // and never takes the exponent form.
    if (std::fmod(v, 1.0) == 0.0) {
        if (v == 0) return "0";
        // Counts and indexes are the common case; they need no printf.
        if (v > -1e15 && v < 1e15) return std::to_string(static_cast<long long>(v));
        // The largest double has 309 digits before the point, so 400 bytes hold it with sign and
        // terminator.
        char big[400];
        std::snprintf(big, sizeof big, "%.0f", v);
        return big;
    }
    // Only numbers with a fraction get here. For 0.00000025, printf gives 2.500000E-07; the
    // exponent digits 07 are padded to 007, and the result is 2.500000E-007.
    if (v > 1e10 || v < -1e10 || (v < 1e-6 && v > -1e-6)) {
        // Mantissa with six decimals and a signed exponent of at least three digits.
        std::snprintf(buf, sizeof buf, "%.6E", v);
        std::string s = buf;
        size_t e = s.find('E');
        std::string mant = s.substr(0, e);
        char sign = s[e + 1];
        std::string digits = s.substr(e + 2);
        while (digits.size() < 3) digits = "0" + digits;
        return mant + "E" + sign + digits;
    }
    // At most eleven digits stand before the point here, so the buffer is ample.
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    size_t dot = s.find('.');
    size_t last = s.find_last_not_of('0');
    // 1.25 prints as 1.250000 and is cut after the 5. 2.0000001 prints as 2.000000, where the last
    // character that is not a zero is the point itself, so one zero is kept: 2.0.
    if (last == dot) last = dot + 1; // keep one decimal
    s.erase(last + 1);
    if (s == "-0.0") return "0";
    return s;
}


} // namespace MiniScript
