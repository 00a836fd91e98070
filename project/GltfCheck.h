#pragma once
// What a glTF or GLB file must satisfy before the model importer reads it: the importer trusts the
// binary header's sizes, parses the JSON recursively and builds the node tree recursively, so a
// file claiming a huge chunk, nesting its JSON or its nodes thousands deep, or reusing nodes until
// the tree explodes is refused here; so is a file whose meshes need a compression the importer
// cannot decode, in words the user reads.
#include <nlohmann/json_fwd.hpp>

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
    // The JSON text of a .gltf, or the JSON chunk of a .glb once its header and chunk sizes hold.
    static bool JsonText(Engine::BoundedFile& file, bool binary, std::string& json, std::string& why);

    // The geometry compression the file requires and the importer cannot read ("" when none).
    static std::string RequiredCompression(const nlohmann::json& doc);

private:
    static bool CheckJson(const std::string& json, const Limits& limits, std::string& why);
};

} // namespace Quorvel::Project
