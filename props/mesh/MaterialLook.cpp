/*
 * Loads look textures through a name cache and passes matcaps and panoramas to whichever sink the
 * caller supplies.
 */
#include "props/mesh/MaterialLook.h"

#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "props/mesh/LayerPictures.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <map>

namespace Quorvel::Mesh {

std::shared_ptr<Engine::Texture> LoadTextureResource(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Engine::Texture2D>> cache;
    // Inserting null first means a missing resource is remembered too: later calls return null
    // without loading again.
    auto [it, fresh] = cache.emplace(name, nullptr);
    if (fresh) {
        auto image = Engine::Resources::LoadImage(name);
        it->second = image ? Engine::Texture2D::FromImage(*image, name) : nullptr;
        if (!it->second) Engine::Log::Once(Engine::LogType::Warning, "texture resource \"" + name + "\" not found");
    }
    // The pixels stay with the cached texture, so a new graphics context uploads them again.
    if (it->second && !it->second->IsCreated()) it->second->Apply();
    return it->second;
}

std::string MatcapTexturePath(const std::string& option) {
    std::string s = option;
    // The bar is cut before the colon, so a colon left of the bar is ignored. Only the first colon
    // after it counts: "a|b:c:d" gives "b:c:d", then "c:d".
    if (auto bar = s.find('|'); bar != std::string::npos) s = s.substr(bar + 1);
    if (auto colon = s.find(':'); colon != std::string::npos) s = s.substr(colon + 1);
    return s;
}

glm::mat4 EulerDegrees(const glm::vec3& deg) {
    const glm::vec3 r = glm::radians(deg);
    // With column vectors the rightmost factor acts first, so reordering these changes the result.
    return glm::rotate(glm::mat4(1.0f), r.y, glm::vec3(0, 1, 0)) *
           glm::rotate(glm::mat4(1.0f), r.x, glm::vec3(1, 0, 0)) *
           glm::rotate(glm::mat4(1.0f), r.z, glm::vec3(0, 0, 1));
}

void SetPanoramic(Logic::Node* picked, const LookSink& sink) {
    // With no picture the sink is not called, so values set earlier stay in place.
    if (auto image = ImageTexture(picked)) {
        sink.texture("_panoramic_texture", std::shared_ptr<Engine::Texture>(image));
        sink.integer("_panoramic_upside_down", 0);
    } else if (auto video = VideoTexture(picked, nullptr)) {
        sink.texture("_panoramic_texture", video);
        sink.integer("_panoramic_upside_down", 1);
    }
}

void SetMatcap(const std::string& option, const LookSink& sink) {
    if (auto tex = LoadTextureResource(MatcapTexturePath(option))) sink.texture("_mat_cap", tex);
}

} // namespace Quorvel::Mesh
