#include "render/tasks/KeptPictures/KeptPictures.h"

#include "engine/gpu/PerContext.h"
#include "model/nodes/Node.h"

#include <cstring>
#include <unordered_map>

namespace Quorvel::Renderer {

namespace {
struct Entry {
    // The targets it was drawn into: a layer made anew at a freed layer's address, or targets
    // remade (a resize), are drawn again.
    std::weak_ptr<Engine::RenderTexture> own, thumbnail;
    std::vector<float> key;
};

using Book = std::unordered_map<const Logic::Node*, Entry>;

Book& State() { return Engine::PerContext<Book>(); }

void Append(std::vector<float>& key, const float* values, size_t n) { key.insert(key.end(), values, values + n); }

// The values exactly as bound: the names are fixed per program, so their kinds and values suffice.
std::vector<float> KeyOf(const glm::vec4& colour, const std::vector<Data::DataTransform::Global>& globals) {
    using Kind = Data::DataTransform::Global::Kind;
    std::vector<float> key(&colour[0], &colour[0] + 4);
    for (const auto& g : globals) {
        key.push_back(static_cast<float>(static_cast<int>(g.kind)));
        switch (g.kind) {
        case Kind::Int: key.push_back(static_cast<float>(g.i)); break;
        case Kind::Float: key.push_back(g.f); break;
        case Kind::Vector: Append(key, &g.v[0], 4); break;
        case Kind::Matrix: Append(key, &g.m[0][0], 16); break;
        case Kind::FloatArray:
            key.push_back(static_cast<float>(g.array.size()));
            Append(key, g.array.data(), g.array.size());
            break;
        }
    }
    return key;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}
} // namespace

bool KeptPictures::Stale(const Logic::Node& layer, const std::optional<glm::vec4>& colour,
                         const std::vector<Data::DataTransform::Global>& globals) {
    auto& entries = State();
    if (!colour) {
        entries.erase(&layer);
        return true;
    }
    auto key = KeyOf(*colour, globals);
    auto it = entries.find(&layer);
    if (it != entries.end() && it->second.own.lock() == layer.RT && it->second.thumbnail.lock() == layer.UIRT &&
        SameBits(it->second.key, key))
        return false;
    // Layers that are gone leave their entries behind: swept once the book grows.
    if (entries.size() >= 1024) std::erase_if(entries, [](const auto& e) { return e.second.own.expired(); });
    entries[&layer] = Entry{layer.RT, layer.UIRT, std::move(key)};
    return true;
}

void KeptPictures::Forget(const Logic::Node* layer) { State().erase(layer); }

} // namespace Quorvel::Renderer
