#pragma once
// How each C++ member type maps to JSON. A class member of type V is written with
// Codec<V>::Write and read with Codec<V>::Read; Read throws SerialError on a value it cannot
// take, and the caller logs it and leaves the member as it was. Codec<V>::IsNull (optional)
// marks values that are omitted. Other subsystems may add specialisations for their own
// value types.
#include "engine/serial/Context.h"
#include "engine/serial/OrderedMap.h"
#include "engine/serial/Version.h"

#include <charconv>
#include <cmath>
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

template <class V>
bool IsNullPointer(const V& v) {
    if constexpr (requires { v == nullptr; }) return v == nullptr;
    else return false;
}

[[noreturn]] inline void ThrowKind(const char* wanted, const JsonValue& j) {
    throw SerialError(std::string("expected ") + wanted + ", found " + JsonValue::KindName(j.GetKind()));
}

template <>
struct Codec<bool> {
    static void Write(Writer& w, bool v) { w.Json().Bool(v); }
    static void Read(Reader&, const JsonValue& j, bool& out) {
        if (j.IsBool()) out = j.Bool();
        else if (j.GetKind() == JsonValue::Kind::Int) out = j.Int() != 0;
        else ThrowKind("a boolean", j);
    }
};

// Integers and enumerations (stored as their numbers, flags included).
template <class V>
struct Codec<V, std::enable_if_t<(std::is_integral_v<V> && !std::is_same_v<V, bool>) || std::is_enum_v<V>>> {
    using Int = typename std::conditional_t<std::is_enum_v<V>, std::underlying_type<V>, std::type_identity<V>>::type;
    static void Write(Writer& w, V v) {
        if constexpr (std::is_signed_v<Int>) w.Json().Int(static_cast<int64_t>(v));
        else w.Json().UInt(static_cast<uint64_t>(v));
    }
    static void Read(Reader&, const JsonValue& j, V& out) {
        long double value;
        switch (j.GetKind()) {
        case JsonValue::Kind::Int: value = static_cast<long double>(j.Int()); break;
        case JsonValue::Kind::UInt: value = static_cast<long double>(j.UInt()); break;
        case JsonValue::Kind::Float:
            value = static_cast<long double>(j.Double());
            if (std::floor(value) != value) throw SerialError("expected an integer, found " + j.Text());
            break;
        default: ThrowKind("an integer", j);
        }
        if (value < static_cast<long double>(std::numeric_limits<Int>::min()) ||
            value > static_cast<long double>(std::numeric_limits<Int>::max()))
            throw SerialError("integer out of range");
        out = static_cast<V>(static_cast<Int>(value));
    }
};

namespace detail {
template <class F>
F ReadFloating(const JsonValue& j) {
    switch (j.GetKind()) {
    case JsonValue::Kind::Int: return static_cast<F>(j.Int());
    case JsonValue::Kind::UInt: return static_cast<F>(j.UInt());
    case JsonValue::Kind::Float: {
        const std::string& t = j.Text();
        F v{};
        auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return v;
        return static_cast<F>(j.Double()); // out of range: infinity or zero, as the double gives
    }
    case JsonValue::Kind::String: {
        const std::string& t = j.Text();
        if (t == "NaN") return std::numeric_limits<F>::quiet_NaN();
        if (t == "Infinity") return std::numeric_limits<F>::infinity();
        if (t == "-Infinity") return -std::numeric_limits<F>::infinity();
        F v{};
        auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return v;
        throw SerialError("expected a number, found \"" + t + "\"");
    }
    default: ThrowKind("a number", j);
    }
}
} // namespace detail

template <>
struct Codec<float> {
    static void Write(Writer& w, float v) { w.Json().Float(v); }
    static void Read(Reader&, const JsonValue& j, float& out) { out = detail::ReadFloating<float>(j); }
};

template <>
struct Codec<double> {
    static void Write(Writer& w, double v) { w.Json().Double(v); }
    static void Read(Reader&, const JsonValue& j, double& out) { out = detail::ReadFloating<double>(j); }
};

template <>
struct Codec<std::string> {
    static void Write(Writer& w, const std::string& v) { w.Json().String(v); }
    static void Read(Reader&, const JsonValue& j, std::string& out) {
        switch (j.GetKind()) {
        case JsonValue::Kind::String:
        case JsonValue::Kind::Float: out = j.Text(); break;
        case JsonValue::Kind::Int: out = std::to_string(j.Int()); break;
        case JsonValue::Kind::UInt: out = std::to_string(j.UInt()); break;
        case JsonValue::Kind::Bool: out = j.Bool() ? "True" : "False"; break;
        default: ThrowKind("a string", j);
        }
    }
};

template <>
struct Codec<Version> {
    static void Write(Writer& w, const Version& v) { w.Json().String(v.ToString()); }
    static void Read(Reader&, const JsonValue& j, Version& out) {
        if (!j.IsString()) ThrowKind("a version text", j);
        auto v = Version::Parse(j.Text());
        if (!v) throw SerialError("invalid version \"" + j.Text() + "\"");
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
    static void Read(Reader& r, const JsonValue& j, std::optional<V>& out) {
        if (j.IsNull()) {
            out.reset();
            return;
        }
        V value{};
        Codec<V>::Read(r, j, value);
        out = std::move(value);
    }
};

// Lists: an element that cannot be read is logged and dropped; the others are kept.
template <class V>
struct Codec<std::vector<V>> {
    static void Write(Writer& w, const std::vector<V>& list) {
        w.Json().BeginArray();
        for (const V& e : list) {
            if (CodecIsNull(e)) w.Json().Null();
            else Codec<V>::Write(w, e);
        }
        w.Json().EndArray();
    }
    static void Read(Reader& r, const JsonValue& j, std::vector<V>& out) {
        if (!j.IsArray()) ThrowKind("a list", j);
        out.clear();
        out.reserve(j.Items().size());
        for (size_t index = 0; index < j.Items().size(); ++index) {
            const JsonValue& e = j.Items()[index];
            try {
                V value{};
                Codec<V>::Read(r, e, value);
                if (IsNullPointer(value)) continue; // an owning list never holds a missing object
                out.push_back(std::move(value));
            } catch (const std::exception& ex) {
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
    static void Read(Reader& r, const JsonValue& j, OrderedMap<std::string, V>& out) {
        if (!j.IsObject()) ThrowKind("an object", j);
        out.clear();
        for (auto& [k, e] : j.Members()) {
            if (k == "$id" || k == "$type") continue;
            try {
                V value{};
                Codec<V>::Read(r, e, value);
                if (IsNullPointer(value)) continue;
                out.set(k, std::move(value));
            } catch (const std::exception& ex) {
                r.LogError("entry \"" + k + "\"", ex.what());
            }
        }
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
    static void Read(Reader& r, const JsonValue& j, std::shared_ptr<T>& out) {
        out = std::static_pointer_cast<T>(r.ReadObject(j, T::StaticType()));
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
    static void Read(Reader& r, const JsonValue& j, T*& out) {
        out = static_cast<T*>(r.ReadBackRef(j, T::StaticType()));
    }
};

} // namespace Engine::Serial
