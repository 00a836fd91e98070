#pragma once
// What an export renders and hears: the open project tree, or any other source of numbered
// frames with a mix. Called on the main thread by the exporter's steps.
#include <cstdint>
#include <vector>

#include "media/audio/AudioMixSource.h"

namespace Quorvel::Logic {

class ExportFrameSource {
public:
    virtual ~ExportFrameSource() = default;
    // Frames of the video (N).
    virtual std::int64_t FrameCount() const = 0;
    // Renders frame k into target slot `slot` (0 or 1). False while something still loads: the
    // exporter asks again at its next step. `failed` set means the frame can never be made.
    virtual bool RenderFrame(std::int64_t k, int slot, bool& failed) = 0;
    // Called after RenderFrame(k, slot) once the frame before has been read back and handed on:
    // the GPU work frame k still needs (what reads its finished picture) is issued here, so that
    // the read-back of the frame before runs while frame k is drawn. A source must not depend on
    // it: ReadFrame and the next RenderFrame do what it did not.
    virtual void EndFrame(int /*slot*/) {}
    // The picture last rendered into `slot`: width x height x 4 bytes RGBA, row 0 = top (row 0 =
    // bottom when BottomUp); after UsePlanes, the video's 4:2:0 planes (Y, U, V, rows top first,
    // width x height x 3 / 2 bytes).
    virtual bool ReadFrame(int slot, std::vector<std::uint8_t>& bytes) = 0;
    // Asks the source to hand its pictures over already converted to the video's planes (before
    // the first frame); true when it will. The encoder then converts nothing.
    virtual bool UsePlanes() { return false; }
    // Whether the picture last rendered into `slot` is, pixel for pixel, the one rendered for the
    // frame before: the exporter then reads nothing back and the encoder shows that one again.
    virtual bool SamePicture(int /*slot*/) const { return false; }
    // Whether ReadFrame gives the rows bottom first, as the GPU reads them (the encoder takes them so).
    virtual bool BottomUp() const { return false; }
    // The mix; none for a silent video.
    virtual AudioMixSource* Audio() = 0;
    // Sample frame of the mix where frame 0 starts (MINI exports start inside the project).
    virtual std::int64_t AudioStartSample() const { return 0; }
};

} // namespace Quorvel::Logic
