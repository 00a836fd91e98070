#pragma once
// What a glTF or GLB file must satisfy before the model importer reads it: the importer trusts the
// binary header's sizes, parses the JSON recursively and builds the node tree recursively, so a
// file claiming a huge chunk, nesting its JSON or its nodes thousands deep, or reusing nodes until
// the tree explodes is refused here.
#include <cstdint>
#include <string>

namespace Engine {
class BoundedFile;
}

namespace Quorvel::Project {

class GltfCheck {
public:
    struct Limits {
        int jsonDepth;
        int nodeDepth;
        std::size_t nodes;
        std::uint64_t bufferBytes;
    };
    // `file` open at any position, `binary` whether it is a .glb (only its header, chunk headers and
    // JSON chunk are read). False with the reason.
    static bool Check(Engine::BoundedFile& file, bool binary, const Limits& limits, std::string& why);

private:
    static bool CheckJson(const std::string& json, const Limits& limits, std::string& why);
};

} // namespace Quorvel::Project
