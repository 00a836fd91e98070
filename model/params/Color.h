#pragma once
// An RGBA colour of four 32-bit floats; stored as {"r","g","b","a"} (a value, no "$id"). Where
// it sits in an untyped slot (a key's extra data) it carries "$type" "Quorvel.Data.Color".
#include "engine/serial/Codec.h"

namespace Quorvel::Data {

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    friend constexpr bool operator==(const Color&, const Color&) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
};

inline constexpr const char* kColorTypeName = "Quorvel.Data.Color";

} // namespace Quorvel::Data

namespace Engine::Serial {
template <>
struct Codec<Quorvel::Data::Color> {
    static void WriteComponents(Writer& w, const Quorvel::Data::Color& c) {
        w.Json().Key("r");
        w.Json().Float(c.r);
        w.Json().Key("g");
        w.Json().Float(c.g);
        w.Json().Key("b");
        w.Json().Float(c.b);
        w.Json().Key("a");
        w.Json().Float(c.a);
    }
    static void Write(Writer& w, const Quorvel::Data::Color& c) {
        w.Json().BeginObject();
        WriteComponents(w, c);
        w.Json().EndObject();
    }
    // Reads the components of the object at hand (entered); other members are passed to `other`.
    template <class F>
    static void ReadComponents(Reader& r, JsonIn& in, Quorvel::Data::Color& out, F&& other, bool* hasR = nullptr) {
        float* parts[4] = {&out.r, &out.g, &out.b, &out.a};
        constexpr std::string_view names[4] = {"r", "g", "b", "a"};
        std::string_view key;
        while (in.NextKey(key)) {
            bool component = false;
            for (int i = 0; i < 4; ++i)
                if (key == names[i]) {
                    Codec<float>::Read(r, in, *parts[i]);
                    component = true;
                    if (i == 0 && hasR) *hasR = true;
                }
            if (!component) other(key);
        }
    }
    static void Read(Reader& r, JsonIn& in, Quorvel::Data::Color& out) {
        if (in.Peek() != JsonValue::Kind::Object) ThrowKind("a colour", in);
        in.BeginObject();
        ReadComponents(r, in, out, [](std::string_view) {});
    }
};
} // namespace Engine::Serial
