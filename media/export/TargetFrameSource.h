#pragma once
// A frame source that draws into two GPU render targets (one per pipeline slot). Each drawn
// picture is read back through its slot's pixel buffer: the copy starts once the next frame's
// drawing has been handed to the GPU, which need not wait for it (the last frame's starts when it
// is read), and is collected by ReadFrame a frame later, rows bottom first
// (the encoder reads them so). With UsePlanes the picture is converted on the GPU into the video's
// 4:2:0 planes first and those are read back instead; the conversion waits for the picture to be
// finished, so it is issued at EndFrame (after the frame before was read back, while this one is
// drawn), or when the picture is next needed. A picture whose pixels are made as the frame
// before's were (their content key, which the GPU layer keeps for what it drew) is not read back:
// the encoder shows the last one again.
#include <array>
#include <memory>
#include <optional>

#include "engine/gpu/PixelReadback.h"
#include "engine/gpu/RenderTexture.h"
#include "media/export/ExportFrameSource.h"
#include "media/export/PlanarPicture.h"

namespace Quorvel::Logic {

class TargetFrameSource : public ExportFrameSource {
public:
    // Two RGBA8 targets of the export size; Valid() is false when they cannot be made.
    TargetFrameSource(int width, int height);

    bool Valid() const { return targets_[0] && targets_[1]; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::shared_ptr<Engine::RenderTexture>& Target(int slot) const {
        return targets_[static_cast<size_t>(slot & 1)];
    }

    bool RenderFrame(std::int64_t k, int slot, bool& failed) final;
    void EndFrame(int slot) final { Convert(static_cast<size_t>(slot & 1)); }
    bool ReadFrame(int slot, std::vector<std::uint8_t>& bytes) final;
    bool SamePicture(int slot) const final { return same_[static_cast<size_t>(slot & 1)]; }
    bool BottomUp() const final { return true; }
    // True for a size the planar packing holds (and a GPU that makes its targets).
    bool UsePlanes() final;

    // Draws frame k into `target`; false while still loading, with `failed` for a frame that can
    // never be drawn.
    virtual bool RenderInto(std::int64_t k, const std::shared_ptr<Engine::RenderTexture>& target, bool& failed) = 0;
    // The target holding the picture RenderInto drew for `target` (a source may leave it in a
    // target of its own of the export size instead of copying it over); `target` by default.
    // Converted to planes, any picture is laid over opaque black (an opaque one stays as it is).
    virtual std::shared_ptr<Engine::RenderTexture> PictureOf(const std::shared_ptr<Engine::RenderTexture>& target) {
        return target;
    }

protected:
    // Whether the pictures go out as planes (RenderInto may then leave the picture in a target of
    // its own, PictureOf, without laying it over black).
    bool Planes() const { return planes_[0] != nullptr; }

private:
    // Converts the slot's picture into its planes when that is still to do.
    void Convert(size_t slot);
    bool StartRead(size_t slot);

    int width_, height_;
    std::array<std::shared_ptr<Engine::RenderTexture>, 2> targets_;
    std::array<std::unique_ptr<PlanarPicture>, 2> planes_;
    std::array<Engine::PixelReadback, 2> reads_;
    // The picture still to convert into the slot's planes, per slot.
    std::array<std::shared_ptr<Engine::RenderTexture>, 2> unconverted_;
    // The target whose read-back is still to start, per slot.
    std::array<std::shared_ptr<Engine::RenderTexture>, 2> owed_;
    std::array<bool, 2> same_{false, false};
    std::optional<Engine::ContentKey> last_; // the key of the picture rendered last, for frame lastFrame_
    std::int64_t lastFrame_ = -1;
};

} // namespace Quorvel::Logic
