#pragma once
// A read-back of a whole 8-bit RGBA target through a pixel-pack buffer: Start queues the copy
// behind the work already submitted and returns; Finish (later, e.g. a frame on) maps the buffer
// and copies the pixels, rows bottom first, into the caller's memory. Main thread only.
#include "engine/gpu/GL.h"
#include "engine/gpu/RenderTexture.h"

#include <cstddef>
#include <cstdint>

namespace Engine {

class PixelReadback {
public:
    PixelReadback() = default;
    ~PixelReadback();
    PixelReadback(const PixelReadback&) = delete;
    PixelReadback& operator=(const PixelReadback&) = delete;

    // False (logged) for a target that is not 8-bit RGBA or without a context.
    bool Start(RenderTexture& target);
    bool Pending() const { return pending_; }
    // Copies the started read into `out` (width x height x 4 bytes); false when none is pending
    // or the size differs.
    bool Finish(std::uint8_t* out, size_t size);

private:
    void Release();

    GLuint buffer_ = 0;
    unsigned generation_ = 0;
    size_t size_ = 0;
    bool pending_ = false;
};

} // namespace Engine
