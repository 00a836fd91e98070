#pragma once
// What each layer's own target and thumbnail were last drawn from, in the editor: a layer drawn
// as one quad into its parent fills them again only when what its picture is made of changed (the
// painted colour and the placement), so a frame redraws the own pictures of the layers an edit
// touched and keeps the others.
#include "engine/gpu/RenderTexture.h"
#include "model/nodes/DataTransform.h"

#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <vector>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Renderer {

class KeptPictures {
public:
    // Whether the layer's own target and thumbnail must be drawn again for a picture of one
    // `colour` placed by `globals`; no colour (a picture made by passes) always must. Records the
    // new description when they must.
    static bool Stale(const Logic::Node& layer, const std::optional<glm::vec4>& colour,
                      const std::vector<Data::DataTransform::Global>& globals);
    // Forgets the layer (its targets were drawn some other way): the next one-quad draw fills them.
    static void Forget(const Logic::Node* layer);
};

} // namespace Quorvel::Renderer
