#include "engine/serial/Json.h"

#include "engine/serial/JsonIn.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Engine::Serial {

JsonValue JsonValue::MakeBool(bool b) {
    JsonValue v;
    v.kind_ = Kind::Bool;
    v.bool_ = b;
    return v;
}
JsonValue JsonValue::MakeInt(int64_t i) {
    JsonValue v;
    v.kind_ = Kind::Int;
    v.int_ = i;
    return v;
}
JsonValue JsonValue::MakeUInt(uint64_t u) {
    JsonValue v;
    v.kind_ = Kind::UInt;
    v.uint_ = u;
    return v;
}
JsonValue JsonValue::MakeFloat(double d, std::string raw) {
    JsonValue v;
    v.kind_ = Kind::Float;
    v.double_ = d;
    v.text_ = std::move(raw);
    return v;
}
JsonValue JsonValue::MakeString(std::string s) {
    JsonValue v;
    v.kind_ = Kind::String;
    v.text_ = std::move(s);
    return v;
}
JsonValue JsonValue::MakeArray() {
    JsonValue v;
    v.kind_ = Kind::Array;
    return v;
}
JsonValue JsonValue::MakeObject() {
    JsonValue v;
    v.kind_ = Kind::Object;
    return v;
}

double JsonValue::Double() const {
    switch (kind_) {
    case Kind::Int: return static_cast<double>(int_);
    case Kind::UInt: return static_cast<double>(uint_);
    case Kind::Float: return double_;
    default: return 0;
    }
}

const JsonValue* JsonValue::Find(std::string_view key) const {
    for (auto& [k, v] : members_)
        if (k == key) return &v;
    return nullptr;
}
JsonValue* JsonValue::Find(std::string_view key) {
    for (auto& [k, v] : members_)
        if (k == key) return &v;
    return nullptr;
}

const char* JsonValue::KindName(Kind k) {
    switch (k) {
    case Kind::Null: return "null";
    case Kind::Bool: return "boolean";
    case Kind::Int:
    case Kind::UInt: return "integer";
    case Kind::Float: return "number";
    case Kind::String: return "string";
    case Kind::Array: return "array";
    case Kind::Object: return "object";
    }
    return "?";
}

bool ParseJson(std::string_view text, JsonValue& out, std::string* error) {
    out = JsonValue();
    try {
        JsonIn in(text);
        in.ReadDom(out);
        if (!in.AtEnd()) throw JsonSyntaxError("invalid JSON at " + in.Where() + ": trailing content");
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    out = JsonValue();
    return false;
}

namespace {
// Characters that need an escape inside a JSON string.
constexpr bool NeedsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }
} // namespace

void AppendEscaped(std::string& out, std::string_view s) {
    out.push_back('"');
    // Plain runs go in one piece; only the characters that need it are escaped.
    size_t plain = 0;
    while (plain < s.size() && !NeedsEscape(static_cast<unsigned char>(s[plain]))) ++plain;
    out.append(s.data(), plain);
    for (char c : s.substr(plain)) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out += buf;
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

std::string FormatFloat(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0 && std::signbit(v)) return "-0.0"; // "-0" would read back as the integer 0
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string FormatDouble(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0 && std::signbit(v)) return "-0.0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace {
// The writer hands its text on in steps of about this much, keeping the last kStreamTail bytes:
// small enough to stay in the cache, large enough that the tail's move costs little.
constexpr size_t kStreamStep = 512 * 1024;
constexpr size_t kStreamTail = 64 * 1024;
} // namespace

void JsonWriter::Hand() {
    const size_t n = out_.size() - kStreamTail;
    sink_->Write(std::string_view(out_).substr(0, n));
    out_.erase(0, n);
    handed_ += n;
}

bool JsonWriter::Finish() {
    if (sink_ && !out_.empty()) {
        sink_->Write(out_);
        handed_ += out_.size();
        out_.clear();
    }
    return !lost_;
}

bool JsonWriter::WrittenFrom(size_t at, std::string_view text) {
    if (Size() - at != text.size()) return false;
    if (at < handed_) {
        lost_ = true;
        return false;
    }
    return std::string_view(out_).substr(at - handed_) == text;
}

void JsonWriter::BeforeValue() {
    if (sink_ && out_.size() >= kStreamStep + kStreamTail) Hand();
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!stack_.empty()) {
        if (stack_.back()) out_.push_back(',');
        stack_.back() = 1;
    }
}

void JsonWriter::BeginObject() {
    BeforeValue();
    out_.push_back('{');
    stack_.push_back(0);
}
void JsonWriter::EndObject() {
    out_.push_back('}');
    stack_.pop_back();
}
void JsonWriter::BeginArray() {
    BeforeValue();
    out_.push_back('[');
    stack_.push_back(0);
}
void JsonWriter::EndArray() {
    out_.push_back(']');
    stack_.pop_back();
}
void JsonWriter::Key(std::string_view key) {
    BeforeValue();
    AppendEscaped(out_, key);
    out_.push_back(':');
    afterKey_ = true;
}
void JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
}
void JsonWriter::Bool(bool b) {
    BeforeValue();
    out_ += b ? "true" : "false";
}
namespace {
template <class V>
void AppendChars(std::string& out, V v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}
} // namespace

void JsonWriter::Int(int64_t v) {
    BeforeValue();
    AppendChars(out_, v);
}
void JsonWriter::UInt(uint64_t v) {
    BeforeValue();
    AppendChars(out_, v);
}
void JsonWriter::Float(float v) {
    BeforeValue();
    if (std::isfinite(v) && !(v == 0 && std::signbit(v))) AppendChars(out_, v);
    else if (std::isfinite(v)) out_ += FormatFloat(v);
    else AppendEscaped(out_, FormatFloat(v));
}
void JsonWriter::RawKey(std::string_view keyWithColon) {
    BeforeValue();
    out_.append(keyWithColon);
    afterKey_ = true;
}
void JsonWriter::Raw(std::string_view json) {
    BeforeValue();
    out_.append(json);
}
void JsonWriter::IdString(int id) {
    BeforeValue();
    out_.push_back('"');
    AppendChars(out_, id);
    out_.push_back('"');
}
void JsonWriter::Double(double v) {
    BeforeValue();
    if (std::isfinite(v)) out_ += FormatDouble(v);
    else AppendEscaped(out_, FormatDouble(v));
}
void JsonWriter::String(std::string_view s) {
    BeforeValue();
    AppendEscaped(out_, s);
}

void JsonWriter::Value(const JsonValue& v) {
    switch (v.GetKind()) {
    case JsonValue::Kind::Null: Null(); break;
    case JsonValue::Kind::Bool: Bool(v.Bool()); break;
    case JsonValue::Kind::Int: Int(v.Int()); break;
    case JsonValue::Kind::UInt: UInt(v.UInt()); break;
    case JsonValue::Kind::Float:
        BeforeValue();
        out_ += v.Text();
        break;
    case JsonValue::Kind::String: String(v.Text()); break;
    case JsonValue::Kind::Array:
        BeginArray();
        for (auto& e : v.Items()) Value(e);
        EndArray();
        break;
    case JsonValue::Kind::Object:
        BeginObject();
        for (auto& [k, e] : v.Members()) {
            Key(k);
            Value(e);
        }
        EndObject();
        break;
    }
}

JsonWriter::Mark JsonWriter::GetMark() const {
    return Mark{Size(), stack_.size(), stack_.empty() ? false : static_cast<bool>(stack_.back())};
}

void JsonWriter::Rollback(const Mark& m) {
    if (m.size < handed_) {
        lost_ = true;
        out_.clear();
    } else {
        out_.resize(m.size - handed_);
    }
    stack_.resize(m.depth);
    if (!stack_.empty()) stack_.back() = m.needComma ? 1 : 0;
    afterKey_ = false;
}

} // namespace Engine::Serial
