#pragma once
// The handle templates of the canvas tools under "Prefab/UI/Handler/", and the shape every
// handle body shares: a square hit area of `size` canvas units with an icon drawn over it.
#include <glm/vec4.hpp>

#include <string>

namespace Engine {
class SceneObject;
}
namespace Engine::UI {
class Image;
}

namespace Quorvel::UI {

class ToolTemplates {
public:
    static constexpr const char* Folder = "Prefab/UI/Handler/";
    static std::string Path(const std::string& name) { return Folder + name; }

    // Registers every template (calling it again changes nothing).
    static void Register();

    // A body on `root`: rect of `size`, a hit area (unless `hits` is false) and the icon child
    // "Icon" of `iconSize` tinted `color`.
    static Engine::UI::Image* Body(Engine::SceneObject& root, float size, float iconSize, const std::string& icon,
                                   glm::vec4 color, bool hits = true);
};

} // namespace Quorvel::UI
