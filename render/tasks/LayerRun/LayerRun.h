#pragma once
// Consecutive sibling layers drawn as one quad each into the same parent, composited by one draw:
// the parent is read once and each layer applied in order, its placement, opacity and blend as
// its own quad gives them, with the parent rounded to 8 bits between layers as its target stores
// it, so the picture is the layer-by-layer one to the byte. On a software rasterizer each draw
// that reads its own target finishes the whole scene first; a run pays that once.
//
// Where the GPU reads a target's pixel by framebuffer fetch, a run into a parent of a 720p frame
// or more draws each layer on its own instead, over the rows its turned picture covers, reading
// the parent as the draws before it left it: no barrier, and each pixel shaded for the layers
// over it alone. The target's store rounds between layers as the layer-by-layer passes' does.
//
// The run is held on the command buffer (CommandBuffer::Hold) and recorded before the first
// command that uses the parent otherwise.
//
// While no one looks at a group's own picture (playback), the run into a group may be parked
// (Park) and taken into its parent's run where the group's picture joins it: the group's layers
// are composited over transparent black in the parent's draw, rounded as the group's target would
// store them, and the group's own target is not drawn at all.
#include "engine/gpu/CommandBuffer.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace Quorvel::Renderer {

class LayerRun {
public:
    static constexpr int kMaxLayers = 8;
    // Every layer of a run, those of the groups taken into it included (the program's arrays).
    static constexpr int kMaxSlots = 16;
    // How a layer meets the parent: the plain "over", an opaque picture over a parent whose
    // transparent pixels are black (the parent not read), or a blend mode (0..26) at `opacity`.
    static constexpr int kOver = -1;
    static constexpr int kOpaqueOver = -2;
    // The bands of rows a layer drawn on its own covers (PictureBands): finer bands leave fewer
    // pixels beside a turned picture and around the pictures over it, at a draw per 16.
    static constexpr int kBands = 32;

    struct Layer {
        std::shared_ptr<Engine::Texture> picture;
        // A one-colour picture's colour: the shader takes it in place of sampling the picture.
        std::optional<glm::vec4> colour;
        glm::mat4 transMat{1.0f};
        glm::vec4 ratio{1.0f};
        float alpha = 1.0f;
        int mode = kOver;
        float opacity = 1.0f;
        std::optional<glm::ivec4> area; // the pixels its quad draws; none: the whole parent
        // A picture of the parent's size drawn over it unplaced, as the plain blend pass draws a
        // group's target: read at the parent's pixel and put "over" as it is (8 bits already).
        bool inPlace = false;
        // A parked group's layers composited in place of its picture (Park).
        std::vector<Layer> members;
    };

    // Adds a layer's quad into `parent` to the run held on `cmd`; a new run when the held draw is
    // another one or the run is full. `parentClean`: the parent holds its clear alone (transparent
    // black), so a new run need not read it.
    // A picture joining in place whose group's run is parked is that run's layers instead, when
    // they fit the parent's run; else the parked run is drawn into the group's target first.
    static void Join(Engine::CommandBuffer& cmd, const std::shared_ptr<Engine::RenderTexture>& parent, Layer layer,
                     bool parentClean);
    // Parks the open run into `group` (a group's target whose picture joins its parent's run
    // next, nothing using the target before): it is drawn only if it cannot be taken into the
    // parent's run. False (nothing parked) unless that run is the whole picture of a clean target
    // and still held on `cmd`.
    static bool Park(Engine::CommandBuffer& cmd, const std::shared_ptr<Engine::RenderTexture>& group);
    // Draws the run parked into `group` if it is parked still (its picture never joined).
    static void DrawParked(Engine::CommandBuffer& cmd, const Engine::RenderTexture* group);
    // Keeps the open run into `parent` held on `cmd` past the recording's end (CommandBuffer::
    // CarryHeld), for DrawOver in a later recording: a command there that uses `parent` or its
    // pictures records it into `parent` first. False (nothing kept) unless that run is the whole
    // picture of a clean parent and still held on `cmd`.
    static bool Carry(Engine::CommandBuffer& cmd, const std::shared_ptr<Engine::RenderTexture>& parent);
    // Records the open run into `parent` into `output` instead, its picture put over the output
    // as the plain blend of the parent's picture read at the pixel puts it (the output's size);
    // `parent` is left as it was. False (nothing recorded) unless that run is the whole picture
    // of a clean parent and still held on `cmd`.
    static bool DrawOver(Engine::CommandBuffer& cmd, const std::shared_ptr<Engine::RenderTexture>& parent,
                         const std::shared_ptr<Engine::RenderTexture>& output);
    // Whether a run into `parent` draws its layers one by one, reading the parent by fetch: the
    // GPU has it and the parent holds at least `FetchFromPixels` pixels (below that a draw per
    // layer costs the software rasterizer more than the pixels it saves; tests lower it).
    static bool Fetches(const Engine::RenderTexture& parent);
    static int FetchFromPixels;
};

} // namespace Quorvel::Renderer
