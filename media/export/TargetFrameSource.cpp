#include "media/export/TargetFrameSource.h"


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

bool TargetFrameSource::RenderFrame(std::int64_t k, int slot, bool& failed) {
    auto& target = targets_[static_cast<size_t>(slot & 1)];
    if (!target) {
        failed = true;
        return false;
    }
    if (!RenderInto(k, target, failed)) return false;
    auto picture = PictureOf(target);
    if (!picture || picture->Width() != width_ || picture->Height() != height_) picture = target;
    const auto key = picture->Content();
    const size_t s = static_cast<size_t>(slot & 1);
    same_[s] = key && last_ && lastFrame_ == k - 1 && *key == *last_;
    last_ = key;
    lastFrame_ = k;
    if (!same_[s] && !reads_[s].Start(*picture)) {
        failed = true;
        return false;
    }
    return true;
}

bool TargetFrameSource::ReadFrame(int slot, std::vector<std::uint8_t>& rgba) {
    if (!targets_[static_cast<size_t>(slot & 1)]) return false;
    rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    return reads_[static_cast<size_t>(slot & 1)].Finish(rgba.data(), rgba.size());
}

} // namespace Quorvel::Logic
