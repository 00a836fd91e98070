#include "engine/serial/JsonIn.h"

#include <simdjson.h>

#include <vector>

namespace Engine::Serial {

namespace od = simdjson::ondemand;

namespace {

// Parsers keep their buffers between documents; one that grew for a large project is let go
// after use so a big open does not stay resident.
constexpr size_t kKeepParserBelow = 16u << 20;

std::vector<std::unique_ptr<od::parser>>& FreeParsers() {
    thread_local std::vector<std::unique_ptr<od::parser>> parsers;
    return parsers;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// JSON's number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view t) {
    size_t i = 0;
    auto digits = [&] {
        size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return i > from;
    };
    if (i < t.size() && t[i] == '-') ++i;
    if (i < t.size() && t[i] == '0') ++i;
    else if (!digits()) return false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == t.size();
}

} // namespace

struct JsonIn::Impl {
    struct Frame {
        bool object = true;
        bool started = false;
        od::object obj;
        od::object_iterator it, end;
        od::array arr;
        od::array_iterator ait, aend;
    };

    std::unique_ptr<od::parser> parser;
    std::vector<std::unique_ptr<std::string>> unescaped; // strings that held escapes
    simdjson::padded_string text;
    od::document doc;
    std::vector<Frame> frames;
    od::value cur;
    bool atRoot = true; // the value at hand is the document's root itself
    // The kind of the value at hand once Peek has checked it (codecs peek, then take).
    bool peeked = false;
    Kind peekedKind = Kind::Null;
    bool rootIsContainer = false;
    bool started = false; // the document began

    ~Impl() {
        frames.clear();
        if (parser && parser->capacity() < kKeepParserBelow) FreeParsers().push_back(std::move(parser));
    }

    [[noreturn]] void Fail(simdjson::error_code e) {
        size_t at = 0;
        const char* loc = nullptr;
        if (started && !doc.current_location().get(loc) && loc) at = static_cast<size_t>(loc - text.data());
        throw JsonSyntaxError("invalid JSON at byte " + std::to_string(at) + ": " + simdjson::error_message(e));
    }
    template <class T>
    T Take(simdjson::simdjson_result<T>&& r) {
        T v;
        if (auto e = std::move(r).get(v)) Fail(e);
        return v;
    }
    // A string of the document from its first byte after the opening quote: a view into the
    // text when it holds no escape, else unescaped into storage of this reader. The parser's
    // own string buffer is never used, so members read again after a rewind cost no space.
    // The parser's first pass has already refused unclosed strings and raw control characters.
    std::string_view Str(const char* begin) {
        const char* end = static_cast<const char*>(text.data()) + text.size();
        const char* p = begin;
        while (p < end && *p != '"' && *p != '\\') ++p;
        if (p < end && *p == '"') return std::string_view(begin, static_cast<size_t>(p - begin));
        while (p < end && *p != '"') {
            if (static_cast<unsigned char>(*p) < 0x20) Fail(simdjson::UNESCAPED_CHARS);
            if (*p == '\\' && ++p == end) break;
            ++p;
        }
        if (p >= end) Fail(simdjson::UNCLOSED_STRING);
        auto out = std::make_unique<std::string>();
        if (!Unescape(std::string_view(begin, static_cast<size_t>(p - begin)), *out)) Fail(simdjson::STRING_ERROR);
        unescaped.push_back(std::move(out));
        return *unescaped.back();
    }
    static bool Hex4(std::string_view s, size_t at, uint32_t& v) {
        if (at + 4 > s.size()) return false;
        v = 0;
        for (size_t i = at; i < at + 4; ++i) {
            char c = s[i];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<uint32_t>(c - 'A' + 10);
            else return false;
        }
        return true;
    }
    static void PutUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    static bool Unescape(std::string_view s, std::string& out) {
        out.reserve(s.size());
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] != '\\') {
                out.push_back(s[i]);
                continue;
            }
            if (++i >= s.size()) return false;
            switch (s[i]) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                uint32_t cp;
                if (!Hex4(s, i + 1, cp)) return false;
                i += 4;
                if (cp >= 0xD800 && cp < 0xDC00) {
                    uint32_t lo;
                    if (i + 2 >= s.size() || s[i + 1] != '\\' || s[i + 2] != 'u' || !Hex4(s, i + 3, lo) ||
                        lo < 0xDC00 || lo >= 0xE000)
                        return false;
                    i += 6;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                } else if (cp >= 0xDC00 && cp < 0xE000) {
                    return false;
                }
                PutUtf8(out, cp);
                break;
            }
            default: return false;
            }
        }
        return true;
    }

    // The text of the scalar at hand, not taken.
    std::string_view Token() { return TrimRight(atRoot ? Take(doc.raw_json_token()) : cur.raw_json_token()); }

    // Calls f with the value at hand (the root document or a member or element value).
    template <class F>
    auto With(F&& f) {
        if (atRoot) return f(doc);
        return f(cur);
    }
};

JsonIn::JsonIn(std::string_view text) : impl_(std::make_unique<Impl>()) {
    auto& pool = FreeParsers();
    if (!pool.empty()) {
        impl_->parser = std::move(pool.back());
        pool.pop_back();
    } else {
        impl_->parser = std::make_unique<od::parser>();
    }
    impl_->text = simdjson::padded_string(text);
    impl_->doc = impl_->Take(impl_->parser->iterate(impl_->text));
    impl_->started = true;
}

JsonIn::~JsonIn() = default;

JsonIn::Kind JsonIn::Peek() {
    auto& m = *impl_;
    if (!m.peeked) {
        m.peekedKind = PeekNew();
        m.peeked = true;
    }
    return m.peekedKind;
}

JsonIn::Kind JsonIn::PeekNew() {
    auto& m = *impl_;
    od::json_type t = m.With([&](auto& v) { return m.Take(v.type()); });
    switch (t) {
    case od::json_type::object: return Kind::Object;
    case od::json_type::array: return Kind::Array;
    case od::json_type::string: return Kind::String;
    case od::json_type::boolean: {
        // type() looks at the first letter only: the whole literal must be there
        std::string_view t = m.Token();
        if (t != "true" && t != "false") m.Fail(simdjson::T_ATOM_ERROR);
        return Kind::Bool;
    }
    case od::json_type::null: {
        // type() looks at the first letter only: "nul" must not pass as null
        bool isNull = m.With([&](auto& v) { return m.Take(v.is_null()); });
        if (!isNull) m.Fail(simdjson::N_ATOM_ERROR);
        return Kind::Null;
    }
    case od::json_type::number:
        if (!IsJsonNumber(m.Token())) m.Fail(simdjson::NUMBER_ERROR);
        break;
    }
    od::number_type n;
    if (m.With([&](auto& v) { return v.get_number_type().get(n); })) return Kind::Float; // beyond 64 bits
    switch (n) {
    case od::number_type::signed_integer: return Kind::Int;
    case od::number_type::unsigned_integer: return Kind::UInt;
    default: return Kind::Float;
    }
}

bool JsonIn::GetBool() {
    return impl_->With([&](auto& v) { return impl_->Take(v.get_bool()); });
}
int64_t JsonIn::GetInt() {
    return impl_->With([&](auto& v) { return impl_->Take(v.get_int64()); });
}
uint64_t JsonIn::GetUInt() {
    return impl_->With([&](auto& v) { return impl_->Take(v.get_uint64()); });
}
std::string_view JsonIn::NumberText() {
    auto& m = *impl_;
    if (Peek() == Kind::String) m.Fail(simdjson::NUMBER_ERROR);
    return m.Token();
}
std::string_view JsonIn::GetString() {
    auto& m = *impl_;
    od::raw_json_string raw = m.With([&](auto& v) { return m.Take(v.get_raw_json_string()); });
    return m.Str(raw.raw());
}

void JsonIn::BeginObject() {
    auto& m = *impl_;
    if (m.frames.size() >= static_cast<size_t>(kMaxJsonDepth)) throw JsonSyntaxError("document nested too deeply");
    if (m.atRoot) m.rootIsContainer = true;
    Impl::Frame f;
    f.object = true;
    f.obj = m.With([&](auto& v) { return m.Take(v.get_object()); });
    m.frames.push_back(std::move(f));
}

bool JsonIn::NextKey(std::string_view& key, bool leave) {
    auto& m = *impl_;
    Impl::Frame& f = m.frames.back();
    if (!f.started) {
        f.it = m.Take(f.obj.begin());
        f.end = m.Take(f.obj.end());
        f.started = true;
    } else {
        ++f.it;
    }
    if (!(f.it != f.end)) {
        if (leave) m.frames.pop_back();
        return false;
    }
    od::field field = m.Take(*f.it);
    key = m.Str(field.key().raw());
    m.cur = field.value();
    m.atRoot = false;
    m.peeked = false;
    return true;
}

void JsonIn::BeginArray() {
    auto& m = *impl_;
    if (m.frames.size() >= static_cast<size_t>(kMaxJsonDepth)) throw JsonSyntaxError("document nested too deeply");
    if (m.atRoot) m.rootIsContainer = true;
    Impl::Frame f;
    f.object = false;
    f.arr = m.With([&](auto& v) { return m.Take(v.get_array()); });
    m.frames.push_back(std::move(f));
}

bool JsonIn::NextItem() {
    auto& m = *impl_;
    Impl::Frame& f = m.frames.back();
    if (!f.started) {
        f.ait = m.Take(f.arr.begin());
        f.aend = m.Take(f.arr.end());
        f.started = true;
    } else {
        ++f.ait;
    }
    if (!(f.ait != f.aend)) {
        m.frames.pop_back();
        return false;
    }
    m.cur = m.Take(*f.ait);
    m.atRoot = false;
    m.peeked = false;
    return true;
}

void JsonIn::RewindObject() {
    auto& m = *impl_;
    Impl::Frame& f = m.frames.back();
    m.Take(f.obj.reset());
    f.started = false;
}

void JsonIn::EndObject() { impl_->frames.pop_back(); }

void JsonIn::Skip() {
    switch (Peek()) {
    case Kind::Null: break;
    case Kind::Bool: GetBool(); break;
    case Kind::Int:
    case Kind::UInt:
    case Kind::Float: NumberText(); break;
    case Kind::String: GetString(); break;
    case Kind::Array:
        BeginArray();
        while (NextItem()) Skip();
        break;
    case Kind::Object: {
        BeginObject();
        std::string_view key;
        while (NextKey(key)) Skip();
        break;
    }
    }
}

std::string_view JsonIn::LeaveObject() {
    auto& m = *impl_;
    // Looked through in full first: text kept as it is must be well-formed JSON.
    m.Take(m.frames.back().obj.reset());
    m.frames.back().started = false;
    std::string_view key;
    while (NextKey(key, false)) Skip();
    m.Take(m.frames.back().obj.reset());
    std::string_view raw = TrimRight(m.Take(m.frames.back().obj.raw_json()));
    m.frames.pop_back();
    return raw;
}

std::string_view JsonIn::TextFromHere() {
    auto& m = *impl_;
    const char* at = m.Token().data();
    const char* end = static_cast<const char*>(m.text.data()) + m.text.size();
    return std::string_view(at, static_cast<size_t>(end - at));
}

std::string_view JsonIn::TakeRaw() {
    auto& m = *impl_;
    if (Peek() == Kind::Array) {
        od::array a = m.With([&](auto& v) { return m.Take(v.get_array()); });
        return TrimRight(m.Take(a.raw_json()));
    }
    od::object o = m.With([&](auto& v) { return m.Take(v.get_object()); });
    return TrimRight(m.Take(o.raw_json()));
}

size_t JsonIn::Depth() const { return impl_->frames.size(); }

void JsonIn::Unwind(size_t depth) {
    if (impl_->frames.size() > depth) impl_->frames.resize(depth);
}

void JsonIn::ReadDom(JsonValue& out) {
    switch (Peek()) {
    case Kind::Null: out = JsonValue(); break;
    case Kind::Bool: out = JsonValue::MakeBool(GetBool()); break;
    case Kind::Int: out = JsonValue::MakeInt(GetInt()); break;
    case Kind::UInt: out = JsonValue::MakeUInt(GetUInt()); break;
    case Kind::Float: {
        std::string raw(NumberText());
        double d = 0;
        impl_->With([&](auto& v) { return v.get_double().get(d); });
        out = JsonValue::MakeFloat(d, std::move(raw));
        break;
    }
    case Kind::String: out = JsonValue::MakeString(std::string(GetString())); break;
    case Kind::Array: {
        out = JsonValue::MakeArray();
        BeginArray();
        while (NextItem()) {
            out.Items().emplace_back();
            ReadDom(out.Items().back());
        }
        break;
    }
    case Kind::Object: {
        out = JsonValue::MakeObject();
        BeginObject();
        std::string_view key;
        while (NextKey(key)) {
            out.Members().emplace_back(std::string(key), JsonValue());
            ReadDom(out.Members().back().second);
        }
        break;
    }
    }
}

bool JsonIn::AtEnd() {
    // A scalar root is checked for trailing content by the parser as it is taken.
    if (!impl_->rootIsContainer) return true;
    const char* loc = nullptr;
    return impl_->doc.current_location().get(loc) == simdjson::OUT_OF_BOUNDS;
}

std::string JsonIn::Where() {
    const char* loc = nullptr;
    if (!impl_->started || impl_->doc.current_location().get(loc) || !loc) return "the end";
    return "byte " + std::to_string(loc - impl_->text.data());
}

} // namespace Engine::Serial
