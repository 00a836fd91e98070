#include "render/tasks/ColourPictures/ColourPictures.h"

#include "engine/gpu/PerContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace Quorvel::Renderer {

namespace {
using Key = std::array<std::uint32_t, 4>; // the exact float bits

struct Entry {
    std::shared_ptr<Engine::RenderTexture> picture;
    bool used = true;
};

using Cache = std::map<Key, Entry>;

Cache& State() { return Engine::PerContext<Cache>(); }

// A fresh picture is marked as cleared to a colour no clear can ask for: the mark lasts until a
// draw into it has run, so it tells a recorded but not yet run (or dropped) paint from a done one.
const glm::vec4 kUnpainted(std::numeric_limits<float>::quiet_NaN());

bool Unpainted(const Engine::RenderTexture& picture) {
    return picture.ClearedTo() && std::isnan(picture.ClearedTo()->r);
}
} // namespace

std::shared_ptr<Engine::RenderTexture> ColourPictures::Get(const glm::vec4& colour, bool& paint) {
    Key key;
    std::memcpy(key.data(), &colour[0], sizeof(key));
    auto& entries = State();
    auto it = entries.find(key);
    if (it == entries.end()) {
        auto picture = Engine::RenderTexture::Create(1, 1);
        if (!picture) return nullptr;
        picture->MarkCleared(kUnpainted);
        it = entries.emplace(key, Entry{picture, true}).first;
    }
    it->second.used = true;
    paint = Unpainted(*it->second.picture);
    return it->second.picture;
}

std::optional<glm::vec4> ColourPictures::ColourOf(const Engine::Texture* picture) {
    for (const auto& [key, entry] : State()) {
        if (entry.picture.get() != picture) continue;
        glm::vec4 colour;
        std::memcpy(&colour[0], key.data(), sizeof(key));
        return colour;
    }
    return std::nullopt;
}

void ColourPictures::Trim() {
    auto& entries = State();
    for (auto it = entries.begin(); it != entries.end();) {
        if (!it->second.used) {
            it = entries.erase(it);
            continue;
        }
        it->second.used = false;
        ++it;
    }
}

float ColourPictures::Stored8(float c) { return std::nearbyint(std::clamp(c, 0.0f, 1.0f) * 255.0f) * (1.0f / 255.0f); }

glm::vec4 ColourPictures::Stored8(const glm::vec4& c) {
    return glm::vec4(Stored8(c.r), Stored8(c.g), Stored8(c.b), Stored8(c.a));
}

} // namespace Quorvel::Renderer
