#include "media/export/TargetFrameSource.h"

#include "engine/gpu/Graphics.h"
#include "engine/log/Log.h"

namespace Quorvel::Logic {

TargetFrameSource::TargetFrameSource(int width, int height) : width_(width), height_(height) {
    for (auto& t : targets_) {
        t = Engine::RenderTexture::Create(width, height, 0, Engine::TextureFormat::RGBA8, 1);
        if (t && !t->Valid()) t.reset();
    }
    if (!Valid())
        Engine::Log::Error("can't create the export targets " + std::to_string(width) + "x" + std::to_string(height));
}

bool TargetFrameSource::UsePlanes() {
    if (Planes()) return true;
    if (!Valid() || !PlanarPicture::Fits(width_, height_)) return false;
    std::array<std::unique_ptr<PlanarPicture>, 2> made;
    for (auto& p : made) {
        p = std::make_unique<PlanarPicture>(width_, height_);
        if (!p->Valid()) return false;
    }
    planes_ = std::move(made);
    return true;
}

void TargetFrameSource::Convert(size_t slot) {
    auto picture = std::move(unconverted_[slot]);
    if (!picture || !planes_[slot]) return;
    planes_[slot]->Convert(picture);
    owed_[slot] = planes_[slot]->Target();
}

bool TargetFrameSource::StartRead(size_t slot) {
    Convert(slot);
    auto target = std::move(owed_[slot]);
    return !target || reads_[slot].Start(*target);
}

bool TargetFrameSource::RenderFrame(std::int64_t k, int slot, bool& failed) {
    const size_t s = static_cast<size_t>(slot & 1);
    auto& target = targets_[s];
    if (!target) {
        failed = true;
        return false;
    }
    // The picture this frame draws over is converted first (when EndFrame did not).
    Convert(1 - s);
    if (!RenderInto(k, target, failed)) return false;
    auto picture = PictureOf(target);
    if (!picture || picture->Width() != width_ || picture->Height() != height_) picture = target;
    const auto key = picture->Content();
    same_[s] = key && last_ && lastFrame_ == k - 1 && *key == *last_;
    last_ = key;
    lastFrame_ = k;
    owed_[s].reset();
    unconverted_[s].reset();
    if (!same_[s]) {
        if (planes_[s]) {
            unconverted_[s] = picture;
        } else {
            owed_[s] = picture;
            // A picture in a target of the source's own is drawn over by the next frame: read now.
            if (owed_[s] != target && !StartRead(s)) {
                failed = true;
                return false;
            }
        }
    }
    // This frame's work goes to the GPU: the other slot's picture is copied while it is drawn.
    Engine::Graphics::Flush();
    if (!StartRead(1 - s)) {
        failed = true;
        return false;
    }
    return true;
}

bool TargetFrameSource::ReadFrame(int slot, std::vector<std::uint8_t>& bytes) {
    const size_t s = static_cast<size_t>(slot & 1);
    if (!targets_[s] || !StartRead(s)) return false;
    bytes.resize(planes_[s] ? PlanarPicture::Bytes(width_, height_)
                            : static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    return reads_[s].Finish(bytes.data(), bytes.size());
}

} // namespace Quorvel::Logic
