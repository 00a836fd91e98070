#pragma once
// Small glTF files for the model import tests: one triangle at the end of a chain of nodes, its
// vertices in a side file; a textured quad with its buffer and pictures named as 3D tools name them.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace QvTest {

// The triangle (0,0,0), (size,0,0), (0,size,0) as 36 bytes of floats.
inline std::string TriangleBytes(float size = 1.0f) {
    const float v[9] = {0, 0, 0, size, 0, 0, 0, size, 0};
    std::string bytes(sizeof v, '\0');
    std::memcpy(bytes.data(), v, sizeof v);
    return bytes;
}

// A glTF whose triangle hangs `depth` nodes deep, its buffer read from `uri`.
inline std::string ChainGltf(int depth, const std::string& uri) {
    std::string nodes;
    for (int i = 0; i < depth; ++i) {
        if (i) nodes += ",";
        nodes += i + 1 < depth ? "{\"children\":[" + std::to_string(i + 1) + "]}" : "{\"mesh\":0}";
    }
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[)" + nodes +
           R"(],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"buffers":[{"uri":")" + uri +
           R"(","byteLength":36}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[9,9,0]}]})";
}

inline std::string Base64(const std::string& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        auto at = [&](size_t j) {
            return j < in.size() ? static_cast<std::uint32_t>(static_cast<unsigned char>(in[j])) : 0u;
        };
        const std::uint32_t n = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += k[(n >> 18) & 63];
        out += k[(n >> 12) & 63];
        out += i + 1 < in.size() ? k[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? k[n & 63] : '=';
    }
    return out;
}

template <class T>
void PutBytes(std::string& b, std::initializer_list<T> values) {
    for (T v : values) {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        b.append(bytes, sizeof(T));
    }
}

// A square from (-1, -1, 0) to (1, 1, 0) facing +z, the picture's top at +y, its corners
// coloured red, green, blue and white (as vertex colours): 160 bytes.
inline std::string QuadBytes() {
    std::string b;
    PutBytes<float>(b, {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});         // 0: 48
    PutBytes<float>(b, {0, 1, 1, 1, 1, 0, 0, 0});                         // 48: 32
    PutBytes<float>(b, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1}); // 80: 64
    PutBytes<std::uint16_t>(b, {0, 1, 2, 0, 2, 3, 0, 0});                 // 144: 16
    return b;
}

// The glTF of that square: its buffer at `bufferUri`, its base colour from the picture at
// `imageUri` (none when empty; a data URI works too), its corners' colours when `colours`,
// `extra` added to the top-level object (",\"animations\": ...").
inline std::string QuadGltf(const std::string& bufferUri, const std::string& imageUri, bool colours,
                            const std::string& extra = "") {
    const std::string attributes = std::string(R"("POSITION":0,"TEXCOORD_0":1)") + (colours ? R"(,"COLOR_0":2)" : "");
    const std::string material = imageUri.empty()
                                     ? R"({"name":"Plain"})"
                                     : R"({"name":"Skin","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}})";
    const std::string images = imageUri.empty()
                                   ? ""
                                   : R"(,"textures":[{"source":0}],"images":[{"uri":")" + imageUri + R"("}])";
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"name":"Quad","mesh":0}],)"
           R"("meshes":[{"name":"Quad","primitives":[{"attributes":{)" +
           attributes + R"(},"indices":3,"material":0}]}],"materials":[)" + material + "]" + images +
           R"(,"buffers":[{"uri":")" + bufferUri +
           R"(","byteLength":160}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},)"
           R"({"buffer":0,"byteOffset":48,"byteLength":32},{"buffer":0,"byteOffset":80,"byteLength":64},)"
           R"({"buffer":0,"byteOffset":144,"byteLength":12}],"accessors":[)"
           R"({"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[-1,-1,0],"max":[1,1,0]},)"
           R"({"bufferView":1,"componentType":5126,"count":4,"type":"VEC2"},)"
           R"({"bufferView":2,"componentType":5126,"count":4,"type":"VEC4"},)"
           R"({"bufferView":3,"componentType":5123,"count":6,"type":"SCALAR"}])" +
           extra + "}";
}

} // namespace QvTest
