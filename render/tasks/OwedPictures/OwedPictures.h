#pragma once
// The pictures an edit's redraw leaves behind: while a value is dragged each frame draws the
// edited layer into its parent and nothing else, on a software rasterizer every other target a
// frame draws costing a pass of its own. The layer's own target (read by its siblings' redraws,
// the pickers and the panels) and the thumbnails (the layer's and the project's, read by the
// panels) are drawn when a draw other than that layer's own redraw comes, when the edits pause,
// or every few frames of a long edit.
#include <memory>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Renderer {

class OwedPictures {
public:
    // Frames without a new debt after which the pictures are drawn, and the most frames one
    // waits during a long edit.
    static constexpr int kQuietFrames = 2;
    static constexpr int kLongestWait = 15;

    // What is owed: the thumbnail copied from the own target (the root's), the thumbnail drawn
    // from the picture of a layer drawn as one quad, or that and the layer's own target
    // (RTNode::DrawOwnPicture). An own target is drawn only while the layer is the current one
    // (KeptPictures::OwnWanted).
    enum What { kCopy, kPicture, kOwnTarget };
    static void Owe(Logic::Node& layer, What what);
    // Its pictures were drawn another way: nothing is owed for it.
    static void Drawn(const Logic::Node& layer);
    static bool Owes(const Logic::Node& layer);
    // Once a frame: draws the owed pictures when they are due.
    static void Update();
    // Draws them now (not while playing or exporting: their draws take no thumbnails, and they
    // are owed until the editor draws again).
    static void Pay();
    // Draws the owed own targets (and their thumbnails) but `except`'s: before a draw reads them.
    static void PayTargets(const Logic::Node* except);
    // For a reader of the layer's own target (a conversion that traces it): draws that target now
    // when it does not hold the layer's picture (a layer drawn as one quad keeps only the current
    // layer's, and an edit's redraw leaves it owed).
    static void DrawOwnTarget(Logic::Node& layer);
};

} // namespace Quorvel::Renderer
