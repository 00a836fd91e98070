#pragma once
// Vectors are value structs: written as {"x":..,"y":..} without "$id"; a missing component
// keeps its value.
#include "engine/serial/Codec.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Engine::Serial {

namespace detail {
template <int N, class Vec>
struct VecCodec {
    static constexpr const char* kNames[4] = {"x", "y", "z", "w"};
    static void Write(Writer& w, const Vec& v) {
        w.Json().BeginObject();
        for (int i = 0; i < N; ++i) {
            w.Json().Key(kNames[i]);
            w.Json().Float(v[i]);
        }
        w.Json().EndObject();
    }
    static void Read(Reader& r, JsonIn& in, Vec& out) {
        if (in.Peek() != JsonValue::Kind::Object) ThrowKind("a vector", in);
        in.BeginObject();
        std::string_view key;
        while (in.NextKey(key))
            for (int i = 0; i < N; ++i)
                if (key == kNames[i]) Codec<float>::Read(r, in, out[i]);
    }
};
} // namespace detail

template <>
struct Codec<glm::vec2> : detail::VecCodec<2, glm::vec2> {};
template <>
struct Codec<glm::vec3> : detail::VecCodec<3, glm::vec3> {};
template <>
struct Codec<glm::vec4> : detail::VecCodec<4, glm::vec4> {};

} // namespace Engine::Serial
