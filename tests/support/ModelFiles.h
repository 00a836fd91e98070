#pragma once
// Small glTF files for the model import tests: one triangle at the end of a chain of nodes, its
// vertices in a side file.
#include <cstring>
#include <string>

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

} // namespace QvTest
