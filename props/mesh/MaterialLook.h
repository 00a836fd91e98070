#pragma once
// The shading looks the 3D mesh props share (extruder, fracture, particles, balls): matcap
// textures named by their option ("M3|Icon:Texture/M3" names "Texture/M3"), the light turn, and
// a picked layer's picture for the panorama.
#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class Texture;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Mesh {

// Texture resources (rows flipped to bottom first), cached by name and uploaded again in a new
// graphics context; none when absent.
std::shared_ptr<Engine::Texture> LoadTextureResource(const std::string& name);
// The resource path an option names: the part after the first "|", and of that after the first
// ":" ("M3|Icon:Texture/M3" names "Texture/M3"); the option itself without them.
std::string MatcapTexturePath(const std::string& option);
// Euler rotation in degrees: about z first, then x, then y.
glm::mat4 EulerDegrees(const glm::vec3& deg);

// Where a look's values go: globals of a command buffer or a material's own values.
struct LookSink {
    std::function<void(const std::string&, const std::shared_ptr<Engine::Texture>&)> texture;
    std::function<void(const std::string&, int)> integer;
};
// A picked image layer gives its picture and "_panoramic_upside_down" 0, a video layer its frame
// and 1; any other layer (or none) sets nothing.
void SetPanoramic(Logic::Node* picked, const LookSink& sink);
// The matcap of `option` as "_mat_cap" (nothing when the resource is missing).
void SetMatcap(const std::string& option, const LookSink& sink);

} // namespace Quorvel::Mesh
