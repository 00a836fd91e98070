#pragma once
// Script values: null, numbers, strings, lists, maps and functions. Numbers are held inline;
// strings, lists, maps and functions are reference-counted objects (intrusive, not atomic: an
// interpreter and its values belong to one thread). Host intrinsics are immortal and not counted.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace MiniScript {

class Intrinsic;
struct FunctionProto;
class ValueMap;

// The counted kinds come last and the two kinds of function side by side: IsRef is one
// comparison and IsFunction a range of two.
enum class ValueType : uint8_t { Null, Number, Intrinsic, Function, String, List, Map };

struct Object {
    uint32_t refs = 0;
    virtual ~Object() = default;
};

class Collector;

// Lists, maps and functions: the objects that can form reference cycles. Those made while a
// Collector is current are tracked by it (see Collector.h).
struct Container : Object {
    enum class Kind : uint8_t { List, Map, Function };
    explicit Container(Kind k);
    ~Container() override;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    Kind kind;
    bool gcMarked = false;
    uint32_t gcRefs = 0;
    Collector* gcOwner = nullptr;
    Container* gcPrev = nullptr;
    Container* gcNext = nullptr;
};

struct StringObject;
struct ListObject;
struct MapObject;
struct FunctionObject;

class Value {
public:
    Value() noexcept : type_(ValueType::Null) { num_ = 0; }
    Value(double d) noexcept : type_(ValueType::Number) { num_ = d; }
    Value(int i) noexcept : type_(ValueType::Number) { num_ = i; }
    Value(std::string_view s);
    Value(const std::string& s) : Value(std::string_view(s)) {}
    Value(std::string&& s);
    Value(const char* s) : Value(std::string_view(s)) {}
    explicit Value(Intrinsic* f) noexcept : type_(ValueType::Intrinsic) { intr_ = f; }
    // Marks a local variable slot that has not been assigned yet; never visible to scripts.
    static Value Unset() noexcept { return Value(static_cast<Intrinsic*>(nullptr)); }
    bool IsUnset() const { return type_ == ValueType::Intrinsic && intr_ == nullptr; }

    Value(const Value& o) noexcept : type_(o.type_) {
        num_ = o.num_;
        if (IsRef()) ++obj_->refs;
    }
    Value(Value&& o) noexcept : type_(o.type_) {
        num_ = o.num_;
        o.type_ = ValueType::Null;
    }
    [[gnu::always_inline]] Value& operator=(const Value& o) noexcept {
        if (o.IsRef()) ++o.obj_->refs;
        Release();
        type_ = o.type_;
        num_ = o.num_;
        return *this;
    }
    [[gnu::always_inline]] Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            Release();
            type_ = o.type_;
            num_ = o.num_;
            o.type_ = ValueType::Null;
        }
        return *this;
    }
    ~Value() { Release(); }

    // Factories.
    static Value Null() { return Value(); }
    static Value Number(double d) { return Value(d); }
    static Value Bool(bool b) { return Value(b ? 1.0 : 0.0); }
    static Value String(std::string s) { return Value(std::move(s)); }
    static Value NewList(std::vector<Value> items = {});
    static Value NewMap();
    static Value FromObject(ValueType t, Object* o) {
        Value v;
        v.type_ = t;
        v.obj_ = o;
        ++o->refs;
        return v;
    }

    // Writes over a value that holds no reference (a stack slot above the machine's top, a
    // number), so there is nothing to release first.
    [[gnu::always_inline]] void Fill(const Value& o) noexcept {
        if (o.IsRef()) ++o.obj_->refs;
        type_ = o.type_;
        num_ = o.num_;
    }
    [[gnu::always_inline]] void Fill(double d) noexcept {
        type_ = ValueType::Number;
        num_ = d;
    }

    ValueType Type() const { return type_; }
    bool IsNull() const { return type_ == ValueType::Null; }
    bool IsNumber() const { return type_ == ValueType::Number; }
    bool IsString() const { return type_ == ValueType::String; }
    bool IsList() const { return type_ == ValueType::List; }
    bool IsMap() const { return type_ == ValueType::Map; }
    bool IsFunction() const { return type_ == ValueType::Function || type_ == ValueType::Intrinsic; }
    bool IsRef() const { return type_ >= ValueType::Function; }

    // Conversions used by host functions. Non-numbers give 0; ToInt truncates toward zero and
    // saturates; ToBool is the language's truth (non-zero number, non-empty string or collection).
    double ToDouble() const { return type_ == ValueType::Number ? num_ : 0.0; }
    float ToFloat() const { return static_cast<float>(ToDouble()); }
    int ToInt() const;
    bool ToBool() const;
    // The text form of str(): numbers as the language prints them, null as "".
    std::string ToString() const;
    // The form used inside list and map texts: strings quoted, null as "null".
    std::string ToRepr() const;

    double Num() const { return num_; }
    StringObject* Str() const { return reinterpret_cast<StringObject*>(obj_); }
    ListObject* ListObj() const { return reinterpret_cast<ListObject*>(obj_); }
    MapObject* MapObj() const { return reinterpret_cast<MapObject*>(obj_); }
    FunctionObject* Func() const { return reinterpret_cast<FunctionObject*>(obj_); }
    Intrinsic* Intr() const { return intr_; }
    Object* Obj() const { return obj_; }

    // String access (empty view for non-strings).
    inline std::string_view Text() const;

    // List access (host helpers). Items() of a non-list is an empty list.
    size_t ListSize() const;
    Value ListItem(size_t i) const;
    std::vector<Value>& Items() const;
    void ListPush(Value v) const;

    // Map access (host helpers).
    ValueMap& Map() const;
    Value MapGet(const Value& key) const;
    void MapSet(Value key, Value v) const;

    // Equality as the language's == (deep for lists and maps).
    bool Equals(const Value& o) const;
    inline uint32_t Hash() const;
    bool SameRef(const Value& o) const {
        if (type_ != o.type_) return false;
        if (type_ == ValueType::Null) return true;
        if (type_ == ValueType::Number) return num_ == o.num_;
        if (type_ == ValueType::Intrinsic) return intr_ == o.intr_;
        return obj_ == o.obj_;
    }
    // Same heap object (cheap identity test for strings used as keys).
    bool SameObject(const Value& o) const { return type_ == o.type_ && IsRef() && obj_ == o.obj_; }

private:
    uint32_t DeepHash() const;
    [[gnu::always_inline]] void Release() noexcept {
        if (IsRef() && --obj_->refs == 0) Destroy(type_, obj_);
    }
    // Lets go of an object no value refers to any more (deeply nested structures are taken apart
    // iteratively); small strings, lists and maps are kept for reuse by the next ones made.
    static void Destroy(ValueType t, Object* o) noexcept;
    ValueType type_;
    union {
        double num_;
        Object* obj_;
        Intrinsic* intr_;
    };
};

// A string object caches its hash and whether it is pure ASCII (character index = byte index).
struct StringObject : Object {
    explicit StringObject(std::string s);
    std::string text;
    uint32_t hash;
    bool ascii;
    // Number of characters (code points).
    size_t Length() const;
};

struct ListObject : Container {
    ListObject() : Container(Kind::List) {}
    std::vector<Value> items;
};

inline uint32_t Value::Hash() const { return type_ == ValueType::String ? Str()->hash : DeepHash(); }

inline std::string_view Value::Text() const {
    return type_ == ValueType::String ? std::string_view(Str()->text) : std::string_view();
}

// Formats a number the way the language prints it: whole numbers without a decimal point,
// others with up to 6 decimals (at least one), very large or small ones in exponent form.
std::string FormatNumber(double v);


} // namespace MiniScript
