#pragma once
// What each layer drawn as one quad in the editor last had its thumbnail and its own target drawn
// from: they are drawn again only when what its picture is made of changed (the painted colour and
// the placement), so a frame redraws the pictures of the layers an edit touched and keeps the
// others. Only the current layer's own target holds its picture (the pickers, the tools and the
// captures read the current layer's); the others' thumbnails are drawn straight from their
// pictures at their small size, and their own targets are left without memory.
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
    // Which of the layer's pictures must be drawn again.
    struct Redraw {
        bool thumbnail = false;
        bool own = false;
    };
    // For a picture of one `colour` placed by `globals`, the thumbnail always and the own target
    // when `ownWanted`; no colour (a picture made by passes) always redraws them. Records that
    // they are drawn from it.
    static Redraw Stale(const Logic::Node& layer, const std::optional<glm::vec4>& colour,
                        const std::vector<Data::DataTransform::Global>& globals, bool ownWanted);
    // Forgets the layer (its targets were drawn some other way): the next one-quad draw fills them.
    static void Forget(const Logic::Node* layer);
    // Its pictures were left to be drawn later (an edit's redraw): the own target does not hold
    // the picture, and the next one-quad draw fills them.
    static void Left(const Logic::Node* layer);
    // Whether the layer's own target holds its picture: false for a layer drawn as one quad
    // without it, true for any drawn by its passes.
    static bool OwnHeld(const Logic::Node& layer);
    // Whether some layer's own target does not hold its picture: a draw that reads the own
    // targets of the layers it does not draw (time effects, texture pickers) draws them all.
    static bool AnyOwnLeft();
    // Whether the layer's own target is to hold its picture: the current layer's (the editor's
    // selected one or the clip editor's).
    static bool OwnWanted(const Logic::Node& layer);
    // A layer's own target that holds memory but need not: replaced by one of the same size that
    // takes memory only when something draws into it (the old one goes once nothing holds it).
    static void ReleaseOwn(Logic::Node& layer);
};

} // namespace Quorvel::Renderer
