#pragma once
// The own-pass task of a layer: one pass per render prop of the layer (GetRenderProperties(true))
// and then per render prop of the adjustment layers that apply to it.
#include "engine/gpu/CommandBuffer.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Renderer {

class RenderCommand;
class RCTransform;

class RTNode {
public:
    RTNode(Logic::Node* node, bool isSub);
    // Runs the passes from source to target: one pass straight (through "rt_temp" when source and
    // target are the same), several alternately through "rt_buffer1" and "rt_buffer2" with the last
    // straight into the target. A transform pass that only copies (groups, 3D-placed layers) is
    // left out. Then, unless an export or playback runs, copies the target into the layer's
    // thumbnail. Adjustment layers: nothing.
    void Render(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target);

    // The size of a target identifier (a texture's own size, else the render size).
    static void SizeOf(const Engine::RenderTargetIdentifier& id, int& width, int& height);
    // The common layer as one quad: its passes before its transform, then the transform and the
    // blend into `parent` (the parent's target) as one draw over the picture's bounds, with the
    // pixels Render and RTNodeBlend give, while playing, exporting and editing alike. For a layer
    // whose last pass is a plain transform and whose blend is a blend pass alone; false (nothing
    // recorded) otherwise. While playing or exporting the layer's own target is then not drawn
    // (PicturesStale); in the editor the thumbnail, and the current layer's own target, are drawn
    // when the picture changed (KeptPictures). A layer with no pass before its transform keeps the
    // general path there. `ownRedraw` (a layer's own redraw after an edit): they are owed
    // (OwedPictures) and drawn later (DrawOwnPicture), nothing kept.
    bool RenderIntoParent(const Engine::RenderTargetIdentifier& parent, bool ownRedraw = false);
    // A layer drawn as one quad: its thumbnail, and with `ownTarget` its own target, drawn from
    // its picture as the editor's frame draws them.
    void DrawOwnPicture(bool ownTarget);
    // Whether layers may be drawn as one quad in the walk BeginWalk began.
    static bool OneQuadAllowed() { return oneQuadAllowed_; }
    // A group composited into its parent plainly (no passes of its own, no blend, mask or style),
    // drawn as the target's own size: its picture may join the run into the parent as one more
    // layer (JoinParentRun) in place of its blend pass, with the same pixels.
    static bool JoinsParentRun(Logic::Node& group);
    // A layer composited into its parent plainly (no blend, mask or style) from a target of the
    // parent's size: its blend pass may be its picture joining the parent's run (JoinParentRun).
    static bool ComposesPlainly(Logic::Node& layer);
    // The colour of every pixel of the layer's own target once its passes have drawn it, when a
    // single pass painting one colour draws it (a fill layer); none otherwise.
    static std::optional<glm::vec4> OneColourPicture(Logic::Node& layer);
    static void JoinParentRun(Logic::Node& node);
    // Before a draw walk of `root`: whether layers may be drawn as one quad this frame (not while
    // a texture picker of the tree samples layers' own targets).
    static void BeginWalk(Logic::Node& root);
    // Set once a layer was drawn straight into its parent: the layers' own targets do not all hold
    // their pictures until the next full draw of the root.
    static bool PicturesStale;

    // Thumbnails follow the pictures except while an export or playback runs (they are refreshed
    // by the draw that comes when playback stops or a layer changes).
    static bool RefreshThumbnails();
    // While playing no one looks at a group's or the root's own picture (the output is shown):
    // a group whose picture joins its parent's run may leave its target undrawn (LayerRun::Park),
    // and so may the root, whose run may put its picture straight into the output (LayerRun::DrawOver).
    // Not while DrawingOwnTargets is on.
    static bool PicturesUnread();
    // The groups' part of that, which holds while exporting too: the exporter reads the root's
    // picture alone.
    static bool GroupPicturesUnread();
    // Set once a played or exported frame left a group's or the root's own target undrawn: a
    // layer's redraw that composites them first draws the whole tree with them (DrawingOwnTargets on).
    static bool OwnTargetsUndrawn;
    static bool DrawingOwnTargets;
    // Counts every thumbnail drawn, so that a reader of thumbnails (the colour scopes) looks again
    // once the draws an edit left for later have come.
    static std::uint64_t ThumbnailsDrawn();
    static void ThumbnailDrawn();

private:
    // What the one quad samples: the layer's one-colour picture, its kept picture, or its passes'
    // temporary "rt_picture" (released by the caller).
    struct Picture {
        Engine::RenderTargetIdentifier id;
        std::shared_ptr<Engine::RenderTexture> coloured;
        bool opaque = false;
        bool temporary = false;
    };
    std::vector<std::shared_ptr<RenderCommand>> Commands() const;
    // The transform of a layer that may be drawn as one quad into its parent, else null.
    RCTransform* OneQuadTransform(const std::vector<std::shared_ptr<RenderCommand>>& commands) const;
    Picture PrepareQuadPicture(const std::vector<std::shared_ptr<RenderCommand>>& commands) const;
    // The open project's root with an output: its thumbnail is taken where the output is drawn.
    bool RootThumbnailFollows() const;
    // With `keep`, the passes before the last may be the layer's kept picture (KeptPasses).
    static void RunChain(const std::vector<std::shared_ptr<RenderCommand>>& commands, size_t count,
                         const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target,
                         int w, int h, const Logic::Node* keep = nullptr);

    Logic::Node* node_;
    bool isSub_;
    static bool oneQuadAllowed_;
};

} // namespace Quorvel::Renderer
