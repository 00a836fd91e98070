#pragma once
// The pictures a mesh prop samples: an image layer's decoded image, a video layer's current frame.
#include <memory>

namespace Engine {
class Texture;
class Texture2D;
} // namespace Engine

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Mesh {

// None unless `n` is an image layer with its image.
std::shared_ptr<Engine::Texture2D> ImageTexture(Logic::Node* n);
// None unless `n` is a video layer with a frame; `rotation` (when given) gets the video's turn.
std::shared_ptr<Engine::Texture> VideoTexture(Logic::Node* n, int* rotation);

} // namespace Quorvel::Mesh
