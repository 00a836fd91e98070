/*
 * Defines the flare looks as element lists and registers them as scene templates, next to a setup
 * template with the camera and the batch. Building a look's template adds a LensFlare with a copy
 * of its elements to the root object; the batch draws that flare only after it was handed over
 * through AddFlare. Register and FlareNames read the same table, so a look added there appears in
 * both.
 */
#include "props/effects/LensFlareTemplates.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "props/effects/LensFlareRenderer.h"

#include <map>

namespace Quorvel::AE {

namespace {

using E = LensFlareElement;
E El(const char* sprite, float offset, float size, glm::vec4 color, float aspect = 1.0f) {
    E e;
    e.Sprite = sprite;
    e.Offset = offset;
    e.Size = size;
    e.Color = color;
    e.Aspect = aspect;
    return e;
}
// Both are in degrees, spin per second: 15 and 4 stand at 55 after 10 seconds of batch time.
E Spun(E e, float rotation, float spin) {
    e.Rotation = rotation;
    e.Spin = spin;
    return e;
}

// Looks of our own: a warm sun with hexagonal ghosts, a blue anamorphic streak, a white star.
const std::map<std::string, std::vector<E>>& Looks() {
    // The map sorts the looks by name, which gives FlareNames its order. The underscore is part of
    // the key and so of the template name, as in "LensFlare/_Sunburst".
    static const std::map<std::string, std::vector<E>> looks = {
        {"_Sunburst",
         {El("_glow", 0.0f, 1.1f, {1.0f, 0.78f, 0.52f, 0.55f}), El("_glow", 0.0f, 0.32f, {1.0f, 0.97f, 0.9f, 1.0f}),
          Spun(El("_glint", 0.0f, 0.9f, {1.0f, 0.9f, 0.75f, 0.8f}), 15.0f, 4.0f),
          El("_ring", 0.0f, 1.5f, {1.0f, 0.85f, 0.6f, 0.12f}), El("_iris", 0.35f, 0.09f, {0.6f, 1.0f, 0.7f, 0.35f}),
          El("_iris", 0.62f, 0.16f, {0.55f, 0.7f, 1.0f, 0.3f}), El("_disc", 0.85f, 0.05f, {1.0f, 0.8f, 0.5f, 0.4f}),
          El("_iris", 1.25f, 0.22f, {0.9f, 0.55f, 1.0f, 0.25f}), El("_disc", 1.45f, 0.11f, {0.5f, 1.0f, 0.8f, 0.3f}),
          El("_iris", 1.8f, 0.34f, {1.0f, 0.7f, 0.4f, 0.2f}), El("_spectrum", 2.1f, 0.7f, {1.0f, 1.0f, 1.0f, 0.22f})}},
        {"_Anamorphic",
         {El("_streak", 0.0f, 0.2f, {0.45f, 0.7f, 1.0f, 1.0f}, 12.0f),
          El("_streak", 0.0f, 0.08f, {0.85f, 0.93f, 1.0f, 1.0f}, 10.0f),
          El("_streak", 0.0f, 0.5f, {0.35f, 0.55f, 1.0f, 0.5f}, 5.0f),
          El("_glow", 0.0f, 0.7f, {0.5f, 0.72f, 1.0f, 0.6f}), El("_glow", 0.0f, 0.22f, {0.9f, 0.96f, 1.0f, 1.0f}),
          El("_disc", 0.5f, 0.07f, {0.4f, 0.6f, 1.0f, 0.35f}, 1.6f),
          El("_disc", 1.2f, 0.13f, {0.35f, 0.55f, 1.0f, 0.3f}, 1.6f),
          El("_ring", 1.6f, 0.45f, {0.45f, 0.65f, 1.0f, 0.25f}, 1.6f)}},
        {"_Starlight",
         {El("_glow", 0.0f, 0.6f, {1.0f, 1.0f, 1.0f, 0.45f}), El("_glow", 0.0f, 0.16f, {1.0f, 1.0f, 1.0f, 1.0f}),
          Spun(El("_glint", 0.0f, 1.2f, {1.0f, 0.98f, 0.95f, 0.9f}), 0.0f, 6.0f),
          Spun(El("_sparkle", 0.0f, 0.7f, {0.85f, 0.9f, 1.0f, 0.8f}), 45.0f, -9.0f),
          El("_disc", 0.7f, 0.04f, {1.0f, 1.0f, 1.0f, 0.3f}), El("_ring", 1.3f, 0.18f, {0.8f, 0.9f, 1.0f, 0.25f}),
          El("_disc", 1.7f, 0.08f, {0.9f, 0.85f, 1.0f, 0.25f})}},
    };
    return looks;
}

void BuildSetup(Engine::SceneObject& root) {
    auto* cameraObj = Engine::SceneObject::Create("FlareCamera", &root);
    auto* cam = cameraObj->AddComponent<FlareCamera>();
    cam->Camera.orthographic = true;
    cam->Camera.orthographicSize = 2.0f; // the view spans two world units across its width
    // With x and y at zero the batch takes the world origin as the view's centre, and the flare
    // axes run through it.
    cam->Camera.position = {0.0f, 0.0f, -10.0f};
    cam->Camera.nearClip = 0.3f;
    cam->Camera.farClip = 1000.0f;
    // The batch must be a child of the camera object, because LensFlareBatch::Init looks for the
    // FlareCamera on its parent.
    auto* batchObj = Engine::SceneObject::Create("FlareBatch", cameraObj);
    batchObj->AddComponent<LensFlareBatch>();
}

} // namespace

const std::vector<std::string>& LensFlareTemplates::FlareNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& look : Looks()) n.push_back(look.first);
        return n;
    }();
    return names;
}

void LensFlareTemplates::Register() {
    Engine::Templates::Register(kSetup, BuildSetup);
    for (const auto& [name, elements] : Looks()) {
        const std::vector<E> els = elements;
        // The function owns its copy of the elements and gives each flare another, so a change to
        // one flare's Scale or Color leaves the template as it was.
        Engine::Templates::Register("LensFlare/" + name, [els](Engine::SceneObject& root) {
            root.AddComponent<LensFlare>()->Elements = els;
        });
    }
}

} // namespace Quorvel::AE
