#pragma once
// How each C++ member type maps to JSON. A class member of type V is written with
// Codec<V>::Write and read with Codec<V>::Read; Read throws SerialError on a value it cannot
// take, and the caller logs it and leaves the member as it was. Codec<V>::IsNull (optional)
// marks values that are omitted. Other subsystems may add specialisations for their own
// value types.
#include "engine/serial/Context.h"
#include "engine/serial/JsonIn.h"
#include "engine/serial/OrderedMap.h"
#include "engine/serial/Version.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine::Serial {

template <class V, class Enable = void>
struct Codec; // no codec for this type: add a specialisation

template <class V>
concept HasIsNull = requires(const V& v) {
    { Codec<V>::IsNull(v) } -> std::convertible_to<bool>;
};

template <class V>
bool CodecIsNull(const V& v) {
    if constexpr (HasIsNull<V>) return Codec<V>::IsNull(v);
    else return false;
}

// A codec that reads straight into the member (a member that knows its owner) sets kInPlace;
// it must leave the member as it was when it throws.
template <class V>
concept ReadsInPlace = requires {
    requires Codec<V>::kInPlace;
};

template <class V>
bool IsNullPointer(const V& v) {
    if constexpr (requires { v == nullptr; }) return v == nullptr;
    else return false;
}

[[noreturn]] inline void ThrowKind(const char* wanted, JsonValue::Kind found) {
    throw SerialError(std::string("expected ") + wanted + ", found " + JsonValue::KindName(found));
}
[[noreturn]] inline void ThrowKind(const char* wanted, JsonIn& in) { ThrowKind(wanted, in.Peek()); }

template <>
struct Codec<bool> {
    static void Write(Writer& w, bool v) { w.Json().Bool(v); }
    static void Read(Reader&, JsonIn& in, bool& out) {
        switch (in.Peek()) {
        case JsonValue::Kind::Bool: out = in.GetBool(); break;
        case JsonValue::Kind::Int: out = in.GetInt() != 0; break;
        default: ThrowKind("a boolean", in);
        }
    }
};

namespace detail {
// A number's text as a floating value of type F: decimal straight to F (never through double),
// out of range giving infinity or zero as the double does.
template <class F>
bool ParseFloating(std::string_view t, F& v) {
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ptr != t.data() + t.size()) return false;
    if (r.ec == std::errc()) return true;
    if (r.ec != std::errc::result_out_of_range) return false;
    v = static_cast<F>(std::strtod(std::string(t).c_str(), nullptr));
    return true;
}
} // namespace detail

// Integers and enumerations (stored as their numbers, flags included).
template <class V>
struct Codec<V, std::enable_if_t<(std::is_integral_v<V> && !std::is_same_v<V, bool>) || std::is_enum_v<V>>> {
    using Int = typename std::conditional_t<std::is_enum_v<V>, std::underlying_type<V>, std::type_identity<V>>::type;
    static void Write(Writer& w, V v) {
        if constexpr (std::is_signed_v<Int>) w.Json().Int(static_cast<int64_t>(v));
        else w.Json().UInt(static_cast<uint64_t>(v));
    }
    static void Read(Reader&, JsonIn& in, V& out) {
        long double value;
        switch (in.Peek()) {
        case JsonValue::Kind::Int: value = static_cast<long double>(in.GetInt()); break;
        case JsonValue::Kind::UInt: value = static_cast<long double>(in.GetUInt()); break;
        case JsonValue::Kind::Float: {
            std::string_view t = in.NumberText();
            double d = 0;
            detail::ParseFloating(t, d);
            value = static_cast<long double>(d);
            if (std::floor(value) != value) throw SerialError("expected an integer, found " + std::string(t));
            break;
        }
        default: ThrowKind("an integer", in);
        }
        if (value < static_cast<long double>(std::numeric_limits<Int>::min()) ||
            value > static_cast<long double>(std::numeric_limits<Int>::max()))
            throw SerialError("integer out of range");
        out = static_cast<V>(static_cast<Int>(value));
    }
};

namespace detail {
template <class F>
F ReadFloating(JsonIn& in) {
    switch (in.Peek()) {
    case JsonValue::Kind::Int: return static_cast<F>(in.GetInt());
    case JsonValue::Kind::UInt: return static_cast<F>(in.GetUInt());
    case JsonValue::Kind::Float: {
        F v{};
        if (ParseFloating(in.NumberText(), v)) return v;
        throw SerialError("expected a number");
    }
    case JsonValue::Kind::String: {
        std::string_view t = in.GetString();
        if (t == "NaN") return std::numeric_limits<F>::quiet_NaN();
        if (t == "Infinity") return std::numeric_limits<F>::infinity();
        if (t == "-Infinity") return -std::numeric_limits<F>::infinity();
        F v{};
        if (ParseFloating(t, v)) return v;
        throw SerialError("expected a number, found \"" + std::string(t) + "\"");
    }
    default: ThrowKind("a number", in);
    }
}
} // namespace detail

template <>
struct Codec<float> {
    static void Write(Writer& w, float v) { w.Json().Float(v); }
    static void Read(Reader&, JsonIn& in, float& out) { out = detail::ReadFloating<float>(in); }
};

template <>
struct Codec<double> {
    static void Write(Writer& w, double v) { w.Json().Double(v); }
    static void Read(Reader&, JsonIn& in, double& out) { out = detail::ReadFloating<double>(in); }
};

template <>
struct Codec<std::string> {
    static void Write(Writer& w, const std::string& v) { w.Json().String(v); }
    static void Read(Reader&, JsonIn& in, std::string& out) {
        switch (in.Peek()) {
        case JsonValue::Kind::String: out = in.GetString(); break;
        case JsonValue::Kind::Float: out = in.NumberText(); break;
        case JsonValue::Kind::Int: out = std::to_string(in.GetInt()); break;
        case JsonValue::Kind::UInt: out = std::to_string(in.GetUInt()); break;
        case JsonValue::Kind::Bool: out = in.GetBool() ? "True" : "False"; break;
        default: ThrowKind("a string", in);
        }
    }
};

template <>
struct Codec<Version> {
    static void Write(Writer& w, const Version& v) { w.Json().String(v.ToString()); }
    static void Read(Reader&, JsonIn& in, Version& out) {
        if (in.Peek() != JsonValue::Kind::String) ThrowKind("a version text", in);
        std::string text(in.GetString());
        auto v = Version::Parse(text);
        if (!v) throw SerialError("invalid version \"" + text + "\"");
        out = *v;
    }
};

// Nullable values: absent (null) is omitted when written and read back from JSON null.
template <class V>
struct Codec<std::optional<V>> {
    static bool IsNull(const std::optional<V>& v) { return !v.has_value(); }
    static void Write(Writer& w, const std::optional<V>& v) {
        if (v) Codec<V>::Write(w, *v);
        else w.Json().Null();
    }
    static void Read(Reader& r, JsonIn& in, std::optional<V>& out) {
        if (in.Peek() == JsonValue::Kind::Null) {
            out.reset();
            return;
        }
        V value{};
        Codec<V>::Read(r, in, value);
        out = std::move(value);
    }
};

// Lists: an element that cannot be read is logged and dropped, the others are kept. An element
// whose class this build does not know (or that does not fit the list) is kept as written and
// written back at its place.
template <class V>
struct Codec<std::vector<V>> {
    static void Write(Writer& w, const std::vector<V>& list) {
        const CarriedList* carried = w.TakeCarried();
        size_t next = 0;
        auto writeCarried = [&](size_t upTo) {
            for (; carried && next < carried->size() && (*carried)[next].index <= upTo; ++next)
                w.WriteCarried((*carried)[next]);
        };
        w.Json().BeginArray();
        for (size_t i = 0; i < list.size(); ++i) {
            writeCarried(i);
            const V& e = list[i];
            if (CodecIsNull(e)) w.Json().Null();
            else Codec<V>::Write(w, e);
        }
        writeCarried(SIZE_MAX);
        w.Json().EndArray();
    }
    static void Read(Reader& r, JsonIn& in, std::vector<V>& out) {
        if (in.Peek() != JsonValue::Kind::Array) ThrowKind("a list", in);
        CarriedList* carried = r.TakeCarrySink();
        out.clear();
        in.BeginArray();
        for (size_t index = 0; in.NextItem(); ++index) {
            const size_t depth = in.Depth();
            try {
                V value{};
                Codec<V>::Read(r, in, value);
                if (IsNullPointer(value)) continue; // an owning list never holds a missing object
                out.push_back(std::move(value));
            } catch (const JsonSyntaxError&) {
                throw;
            } catch (UnreadableType& ex) {
                in.Unwind(depth);
                r.LogError("list element " + std::to_string(index), ex.what());
                if (carried) carried->push_back(r.MakeCarried(out.size(), std::move(ex.raw)));
            } catch (const std::exception& ex) {
                in.Unwind(depth);
                r.LogError("list element " + std::to_string(index), ex.what());
            }
        }
    }
};

// String-keyed maps in insertion order; written as an object with its own "$id".
template <class V>
struct Codec<OrderedMap<std::string, V>> {
    static void Write(Writer& w, const OrderedMap<std::string, V>& map) {
        w.BeginTrackedObject();
        for (auto& [k, v] : map) {
            if (CodecIsNull(v)) continue;
            w.Json().Key(k);
            Codec<V>::Write(w, v);
        }
        w.Json().EndObject();
    }
    static void Read(Reader& r, JsonIn& in, OrderedMap<std::string, V>& out) {
        if (in.Peek() != JsonValue::Kind::Object) ThrowKind("an object", in);
        out.clear();
        r.ReadFields(
            in,
            [&](std::string_view key) {
                if (key == "$id" || key == "$type") return;
                V value{};
                Codec<V>::Read(r, in, value);
                if (IsNullPointer(value)) return;
                out.set(std::string(key), std::move(value));
            },
            "entry");
    }
};

// Owning references to stored objects.
template <class T>
struct Codec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static bool IsNull(const std::shared_ptr<T>& p) { return !p; }
    static void Write(Writer& w, const std::shared_ptr<T>& p) {
        if (!p) w.Json().Null();
        else w.WriteObject(*p, T::StaticType());
    }
    static void Read(Reader& r, JsonIn& in, std::shared_ptr<T>& out) {
        out = std::static_pointer_cast<T>(r.ReadObject(in, T::StaticType()));
    }
};

// Non-owning back references (a prop's layer, a parameter's prop).
template <class T>
struct Codec<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static bool IsNull(T* p) { return p == nullptr; }
    static void Write(Writer& w, T* p) {
        if (!p) w.Json().Null();
        else w.WriteBackRef(*p, T::StaticType());
    }
    static void Read(Reader& r, JsonIn& in, T*& out) { out = static_cast<T*>(r.ReadBackRef(in, T::StaticType())); }
};

} // namespace Engine::Serial
