#pragma once
// A small JSON document model for the serializer. Numbers keep their source text so floats
// are read back exactly (decimal -> float directly, never through double); objects keep
// member order as written.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::Serial {

class JsonValue {
public:
    enum class Kind { Null, Bool, Int, UInt, Float, String, Array, Object };

    JsonValue() = default;
    static JsonValue MakeBool(bool b);
    static JsonValue MakeInt(int64_t v);
    static JsonValue MakeUInt(uint64_t v);
    static JsonValue MakeFloat(double v, std::string raw);
    static JsonValue MakeString(std::string s);
    static JsonValue MakeArray();
    static JsonValue MakeObject();

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    bool IsNumber() const { return kind_ == Kind::Int || kind_ == Kind::UInt || kind_ == Kind::Float; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }

    bool Bool() const { return bool_; }
    int64_t Int() const { return int_; }
    uint64_t UInt() const { return uint_; }
    double Double() const; // any number kind
    // Strings: the text. Floats: the number as written in the document.
    const std::string& Text() const { return text_; }

    const std::vector<JsonValue>& Items() const { return items_; }
    std::vector<JsonValue>& Items() { return items_; }
    const std::vector<std::pair<std::string, JsonValue>>& Members() const { return members_; }
    std::vector<std::pair<std::string, JsonValue>>& Members() { return members_; }

    // First member with this exact key, or null.
    const JsonValue* Find(std::string_view key) const;
    JsonValue* Find(std::string_view key);

    static const char* KindName(Kind k);

private:
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    int64_t int_ = 0;
    uint64_t uint_ = 0;
    double double_ = 0;
    std::string text_;
    std::vector<JsonValue> items_;
    std::vector<std::pair<std::string, JsonValue>> members_;
};

// Parses a whole document into a tree (for small documents kept as data; stored classes are
// read without one). On failure returns false and fills `error` (position and reason).
// Nesting deeper than kMaxJsonDepth is refused rather than risking the stack.
constexpr int kMaxJsonDepth = 512;
bool ParseJson(std::string_view text, JsonValue& out, std::string* error = nullptr);

// Where a JsonWriter set to stream hands its text, in parts, as it is made.
class JsonSink {
public:
    virtual ~JsonSink() = default;
    virtual void Write(std::string_view part) = 0;
};

// Streaming writer: no indentation, UTF-8 passed through, quotes, backslashes and control
// characters escaped. Floats in their shortest round-trip form; non-finite floats as the
// strings "NaN", "Infinity" and "-Infinity".
class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view key);
    void Null();
    void Bool(bool b);
    void Int(int64_t v);
    void UInt(uint64_t v);
    void Float(float v);
    void Double(double v);
    void String(std::string_view s);
    // A key already in JSON form with its colon ("\"Name\":").
    void RawKey(std::string_view keyWithColon);
    // A value already in JSON form, written as it is.
    void Raw(std::string_view json);
    // More of the value just begun with Raw, appended as it is.
    void Continue(std::string_view json) { out_.append(json); }
    // An object id as a JSON string ("12").
    void IdString(int id);
    // Writes an already-parsed value (used to carry unknown data through unchanged).
    void Value(const JsonValue& v);

    // Rollback support: a failed member is cut out again so the document stays well formed.
    struct Mark {
        size_t size;
        size_t depth;
        bool needComma;
    };
    Mark GetMark() const;
    void Rollback(const Mark& m);

    // Bytes written so far, those already handed to the sink included.
    size_t Size() const { return handed_ + out_.size(); }
    // Whether the text written from `at` on is exactly `text`.
    bool WrittenFrom(size_t at, std::string_view text);

    // Hands the text to `sink` as it grows, keeping only a tail in memory (the stretch a member
    // that fails or holds its default may still be cut from). Str and Take then give only
    // what is not handed yet; Finish hands that too.
    void StreamTo(JsonSink* sink) { sink_ = sink; }
    // False when a cut or a comparison reached into text already handed: what the sink got is
    // not the document then.
    bool Finish();

    const std::string& Str() const { return out_; }
    std::string Take() { return std::move(out_); }

private:
    void BeforeValue();
    void Hand();
    std::string out_;
    JsonSink* sink_ = nullptr;
    size_t handed_ = 0;
    bool lost_ = false;
    std::vector<char> stack_; // per open container: 1 once it has an element
    bool afterKey_ = false;
};

void AppendEscaped(std::string& out, std::string_view s);
std::string FormatFloat(float v);   // shortest round-trip text, "NaN"/"Infinity"/"-Infinity"
std::string FormatDouble(double v); // likewise for double

} // namespace Engine::Serial
