/*
 * Keeps a CPU texel canvas, blends round dabs into it and uploads it as a texture. A live stroke
 * goes through Extend, which spaces the dabs with Drag, runs each at once and uploads at the end.
 * A replay brackets its dabs with BeginBatch and EndBatch, which run them together by bands of
 * rows, and the caller uploads. Dabs write through raw pointers into the texture's bytes, so
 * replacing or destroying the texture also drops the waiting batch.
 */
#include "vision/paint/RasterCanvas.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "model/OpenProject.h"
#include "engine/jobs/Jobs.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(PaintPoint, "Quorvel.Data.Point", Engine::Serial::Object) {
    b.Field("X", &PaintPoint::X);
    b.Field("Y", &PaintPoint::Y);
    b.Field("P", &PaintPoint::P);
}

PaintPoints CopyPoints(const PaintPoints& points) {
    PaintPoints copy;
    copy.reserve(points.size());
    for (const auto& p : points)
        if (p) copy.push_back(std::make_shared<PaintPoint>(*p));
    return copy;
}

std::vector<glm::vec2> ViewPoints(const PaintPoints& points) {
    std::vector<glm::vec2> out;
    // Null points are skipped, so an index here can differ from the one in the stored list.
    for (const auto& p : points)
        if (p) out.push_back(p->Pos() + glm::vec2(0.5f));
    return out;
}

bool RasterCanvas::ResetToRenderSize(Texel clear) {
    if (!OpenProject::Current().Root) return false;
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, true);
    if (Reset(w, h, clear)) Upload();
    // True means a project was open, even if its size was empty; callers test Exists for the
    // canvas itself.
    return true;
}

bool RasterCanvas::Reset(int w, int h, Texel clear) {
    batch_.reset(); // its dabs were for the texels being replaced
    clear_ = clear;
    if (w <= 0 || h <= 0) {
        Destroy();
        return false;
    }
    if (w != w_ || h != h_ || !texture_) {
        w_ = w;
        h_ = h;
        texture_ = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
    }
    // A texture of the same size is reused, but its texels are still refilled and the version
    // still rises.
    Clear(false);
    return true;
}

void RasterCanvas::Destroy() {
    batch_.reset();
    ++version_;
    w_ = h_ = 0;
    texture_.reset();
}

void RasterCanvas::Clear(bool apply) {
    ++version_;
    if (!texture_) return;
    const Texel c = clear_;
    std::uint8_t* texels = texture_->RawData().data();
    Engine::Jobs::ParallelFor(w_ * h_, Engine::Jobs::ThreadCount(), [texels, c](int i) {
        std::copy(c.begin(), c.end(), texels + static_cast<size_t>(i) * 4);
    });
    if (apply) Upload();
}

void RasterCanvas::Upload() {
    if (texture_) texture_->Apply();
}

float RasterCanvas::Falloff(float d, float softness) {
    // With softness 0.5 the weight is 1 at the centre, 0.5 at d = 1, 0.25 at d = 1.05 and 0 from d
    // = 1.1.
    const float a = d <= 1.0f ? 1.0f - softness * d
                              : (1.0f - softness) * (1.0f - std::clamp(10.0f * (d - 1.0f), 0.0f, 1.0f));
    return std::clamp(a, 0.0f, 1.0f);
}

void RasterCanvas::Blend(std::uint8_t* texel, const Texel& target, float f) {
    for (int c = 0; c < 4; ++c) {
        const int old = texel[c];
        // Truncation favours the lower byte: from 0 toward 255 a weight of 0.001 changes nothing,
        // while from 255 toward 0 it gives 254.
        texel[c] = static_cast<std::uint8_t>(
            std::trunc(f * static_cast<float>(target[static_cast<size_t>(c)] - old) + static_cast<float>(old)));
    }
}

RasterCanvas::Texel RasterCanvas::ColorBytes(float r, float g, float b, float a) {
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(r), byte(g), byte(b), byte(a)};
}

void RasterCanvas::Centre(glm::vec2 p, int& cx, int& cy) const {
    // Points off the canvas are clamped to its edge. At width 1920, x = 0 gives trunc(0.5 * 1919)
    // = 959.
    cx = Engine::SaturateToInt(std::trunc(std::clamp(p.x + 0.5f, 0.0f, 1.0f) * static_cast<float>(w_ - 1)));
    cy = Engine::SaturateToInt(std::trunc(std::clamp(p.y + 0.5f, 0.0f, 1.0f) * static_cast<float>(h_ - 1)));
}

bool RasterCanvas::DabSquare(glm::vec2 p, float size, Square& sq) const {
    // The negated comparison also refuses a NaN size, and callers may divide by the size
    // afterwards.
    if (!Exists() || !texture_ || !(size > 0.0f)) return false;
    Centre(p, sq.cx, sq.cy);
    // A size below 1 gives r = 0, which still dabs the single centre texel.
    const int r = Engine::SaturateToInt(std::trunc(size));
    sq.sx = std::max(sq.cx - r, 0);
    sq.ex = std::min(sq.cx + r, w_ - 1);
    sq.sy = std::max(sq.cy - r, 0);
    sq.ey = std::min(sq.cy + r, h_ - 1);
    return sq.ex >= sq.sx && sq.ey >= sq.sy;
}

void RasterCanvas::BeginBatch() { batch_ = std::make_unique<std::vector<Waiting>>(); }

void RasterCanvas::EndBatch() {
    if (!batch_) return;
    // Moving the list out ends batch mode even on the early return below, so later dabs run at
    // once.
    const auto dabs = std::move(batch_);
    if (dabs->empty() || !Exists()) return;
    // Bands of rows, a few per worker: a texel is written by the one band holding its row.
    const int bands = std::min(h_, 4 * std::max(Engine::Jobs::ThreadCount(), 1));
    const int height = (h_ + bands - 1) / bands;
    ParallelRows(bands, [&](int band) {
        // The rounded-up height can leave trailing bands below the canvas: 100 rows in 32 bands of
        // 4 fill only 25. The rest start past every dab's last row and draw nothing.
        const int y0 = band * height, y1 = std::min(y0 + height, h_) - 1;
        for (const auto& d : *dabs)
            if (d.sy <= y1 && d.ey >= y0) d.rows(std::max(d.sy, y0), std::min(d.ey, y1));
    });
}

void RasterCanvas::ParallelRows(int rows, const std::function<void(int)>& fn) {
    Engine::Jobs::ParallelFor(rows, 1, fn);
}

void RasterCanvas::Extend(PaintPoints& points, glm::vec2& last, glm::vec2 p, bool dragging, float step,
                          const std::function<void(glm::vec2, glm::vec2)>& dab) {
    auto place = [&](glm::vec2 previous, glm::vec2 at) {
        points.push_back(std::make_shared<PaintPoint>(at));
        dab(previous, at);
    };
    // A tap passes the same point twice, which tells the dab there is no direction, and leaves
    // `last` as it was.
    if (dragging) Drag(last, p, step, place);
    else place(p, p);
    Upload();
}

float RasterCanvas::Step(float size, float spacing, float softness) const {
    // Drag places nothing for a step of 0.
    if (!Exists()) return 0.0f;
    const float sw = size / static_cast<float>(w_), sh = size / static_cast<float>(h_);
    return std::sqrt(sw * sw + sh * sh) * spacing / (softness + 1.0f);
}

int RasterCanvas::Drag(glm::vec2& last, glm::vec2 p, float step, const std::function<void(glm::vec2, glm::vec2)>& dab) {
    const float f = glm::length(p - last);
    // The loop would not end with a step of 0, so this test must come first.
    if (!(step > 0.0f) || f < step) return 0;
    const glm::vec2 u = f <= 0.00001f ? glm::vec2(0.0f) : (p - last) / f;
    int placed = 0;
    float remaining = f;
    // A distance of 1.0 with step 0.3 places dabs at 0.3, 0.6 and 0.9. The 0.1 left over is not
    // lost, because the next call measures from the last dab.
    do {
        const glm::vec2 previous = last;
        last = last + step * u;
        dab(previous, last);
        ++placed;
        remaining -= step;
    } while (step <= remaining);
    return placed;
}

} // namespace Quorvel::Data
