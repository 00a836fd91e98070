#pragma once
// The raster brush engine the painting props share: a CPU canvas of 8-bit RGBA texels (row 0 at
// normalised v 0) with its texture, round dabs run as parallel jobs over the dab's square, the
// soft falloff, and the dab spacing of a drag. Points are normalised with the canvas centre at 0.
#include "engine/gpu/Texture.h"
#include "engine/serial/Serializer.h"

#include <glm/vec2.hpp>

#include <array>
#include <cmath>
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
// The points in 0..1 canvas coordinates.
std::vector<glm::vec2> ViewPoints(const PaintPoints& points);

class RasterCanvas {
public:
    using Texel = std::array<std::uint8_t, 4>;

    // (Re)creates the canvas at w x h filled with `clear` (not uploaded); false for an empty size.
    bool Reset(int w, int h, Texel clear);
    // Reset at the open project's render size and uploaded; nothing (false) without an open project.
    bool ResetToRenderSize(Texel clear);
    bool Exists() const { return w_ > 0 && h_ > 0; }
    void Destroy();
    int Width() const { return w_; }
    int Height() const { return h_; }
    // The texels are the texture's own CPU copy, so an upload copies nothing on the processor.
    const std::vector<std::uint8_t>& Texels() const { return texture_->RawData(); }
    const std::uint8_t* At(int x, int y) const { return &Texels()[(static_cast<size_t>(y) * w_ + x) * 4]; }
    const std::shared_ptr<Engine::Texture2D>& Texture() const { return texture_; }

    void Clear(bool apply);
    void Upload();
    // Counts the times the texels were cleared or replaced: a replay that knows what it dabbed
    // since the count it saw may add to it.
    std::uint64_t Version() const { return version_; }

    // Falloff of a dab at d = distance / size: 1 - softness x d inside, then a fade over a tenth of
    // the radius.
    static float Falloff(float d, float softness);
    // Moves each byte of `texel` toward `target` by f (truncated).
    static void Blend(std::uint8_t* texel, const Texel& target, float f);
    static Texel ColorBytes(float r, float g, float b, float a);

    // One dab at normalised point p (centre 0) of radius `size` pixels: visits the square
    // [c - trunc(size), c + trunc(size)] cut to the canvas, in parallel, and returns when done.
    // fn(x, y, dist, texel) runs once per pixel with its distance from the centre in pixels.
    // Within a batch the dab waits for the batch's end, so `fn` keeps copies of what it reads.
    template <class F>
    void Dab(glm::vec2 p, float size, const F& fn);
    // Dabs between the two run together at the end: one job per band of rows, each running every
    // dab that meets its band in order, so the texels come out as dab by dab without a round of
    // jobs for every dab (a replay of thousands of small dabs was all job overhead).
    void BeginBatch();
    void EndBatch();
    // The dab centre of normalised point p.
    void Centre(glm::vec2 p, int& cx, int& cy) const;

    struct Square {
        int cx, cy, sx, sy, ex, ey;
    };
    // The dab's square; false when it is empty.
    bool DabSquare(glm::vec2 p, float size, Square& sq) const;

    // The drag rule: from `last`, places floor(|p - last| / step) dabs evenly towards p, calling
    // `dab(previous, at)` for each; `last` ends on the last dab. Returns the dabs placed.
    static int Drag(glm::vec2& last, glm::vec2 p, float step, const std::function<void(glm::vec2, glm::vec2)>& dab);
    // Extends a stroke by the pointer at p: the dabs of a drag, or one dab for a tap (at p, with
    // no direction), each point appended to `points`; then the canvas is uploaded once.
    void Extend(PaintPoints& points, glm::vec2& last, glm::vec2 p, bool dragging, float step,
                const std::function<void(glm::vec2, glm::vec2)>& dab);
    // The step of a brush: sqrt((size / W)² + (size / H)²) x spacing / (softness + 1).
    float Step(float size, float spacing, float softness) const;

private:
    static void ParallelRows(int rows, const std::function<void(int)>& fn);
    struct Waiting {
        int sy, ey;
        std::function<void(int, int)> rows; // dabs rows y0..y1 of its square
    };
    std::unique_ptr<std::vector<Waiting>> batch_;
    std::uint64_t version_ = 0;
    int w_ = 0, h_ = 0;
    Texel clear_{0, 0, 0, 0};
    std::shared_ptr<Engine::Texture2D> texture_;
};

template <class F>
void RasterCanvas::Dab(glm::vec2 p, float size, const F& fn) {
    Square sq{};
    if (!DabSquare(p, size, sq)) return;
    std::uint8_t* texels = texture_->RawData().data();
    const int w = w_;
    auto rows = [texels, w, sq, fn](int y0, int y1) {
        for (int y = y0; y <= y1; ++y) {
            const float dy = static_cast<float>(y - sq.cy);
            for (int x = sq.sx; x <= sq.ex; ++x) {
                const float dx = static_cast<float>(x - sq.cx);
                fn(x, y, std::sqrt(dx * dx + dy * dy), texels + (static_cast<size_t>(y) * w + x) * 4);
            }
        }
    };
    if (batch_) {
        batch_->push_back({sq.sy, sq.ey, std::move(rows)});
        return;
    }
    // One work item per row of the square: every pixel is written by exactly one item.
    ParallelRows(sq.ey - sq.sy + 1, [&](int row) { rows(sq.sy + row, sq.sy + row); });
}

} // namespace Quorvel::Data
