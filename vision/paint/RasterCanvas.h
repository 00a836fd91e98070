#pragma once
// The raster brush engine the painting props share: a CPU canvas of 8-bit RGBA texels (row 0 at
// normalised v 0) with its texture, round dabs run as parallel jobs over the dab's square, the
// soft falloff, and the dab spacing of a drag. Points are normalised with the canvas centre at 0.
#include "engine/gpu/Texture.h"
#include "engine/serial/Serializer.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Quorvel::Data {

// One point of a stroke: canvas (u, v) stored as (u - 0.5, v - 0.5); P the pressure (always 1).
class PaintPoint : public Engine::Serial::Object {
    QV_SERIAL_CLASS(PaintPoint)
    PaintPoint() = default;
    PaintPoint(glm::vec2 p) : X(p.x), Y(p.y) {}
    float X = 0.0f, Y = 0.0f, P = 1.0f;
    glm::vec2 Pos() const { return {X, Y}; }
};
using PaintPoints = std::vector<std::shared_ptr<PaintPoint>>;
PaintPoints CopyPoints(const PaintPoints& points);

class RasterCanvas {
public:
    using Texel = std::array<std::uint8_t, 4>;

    // (Re)creates the canvas at w x h filled with `clear` (not uploaded); false for an empty size.
    bool Reset(int w, int h, Texel clear);
    bool Exists() const { return w_ > 0 && h_ > 0; }
    void Destroy();
    int Width() const { return w_; }
    int Height() const { return h_; }
    const std::vector<std::uint8_t>& Texels() const { return texels_; }
    const std::uint8_t* At(int x, int y) const { return &texels_[(static_cast<size_t>(y) * w_ + x) * 4]; }
    const std::shared_ptr<Engine::Texture2D>& Texture() const { return texture_; }

    void Clear(bool apply);
    void Upload();

    // Falloff of a dab at d = distance / size: 1 - softness x d inside, then a fade over a tenth of
    // the radius.
    static float Falloff(float d, float softness);
    // Moves each byte of `texel` toward `target` by f (truncated).
    static void Blend(std::uint8_t* texel, const Texel& target, float f);
    static Texel ColorBytes(float r, float g, float b, float a);

    // Per pixel of a dab: the pixel, its distance from the centre in pixels and the texel.
    using PixelFn = std::function<void(int x, int y, float dist, std::uint8_t* texel)>;
    // One dab at normalised point p (centre 0) of radius `size` pixels: visits the square
    // [c - trunc(size), c + trunc(size)] cut to the canvas, in parallel, and returns when done.
    void Dab(glm::vec2 p, float size, const PixelFn& fn);
    // The dab centre of normalised point p.
    void Centre(glm::vec2 p, int& cx, int& cy) const;

    // The drag rule: from `last`, places floor(|p - last| / step) dabs evenly towards p, calling
    // `dab(previous, at)` for each; `last` ends on the last dab. Returns the dabs placed.
    static int Drag(glm::vec2& last, glm::vec2 p, float step, const std::function<void(glm::vec2, glm::vec2)>& dab);
    // The step of a brush: sqrt((size / W)² + (size / H)²) x spacing / (softness + 1).
    float Step(float size, float spacing, float softness) const;

private:
    int w_ = 0, h_ = 0;
    Texel clear_{0, 0, 0, 0};
    std::vector<std::uint8_t> texels_;
    std::shared_ptr<Engine::Texture2D> texture_;
};

} // namespace Quorvel::Data
