/*
 * Builds a one-row strip of RGBA texels in memory and uploads it on demand. Clear has to come
 * first, since it makes the texture and the other calls do nothing without one.
 */
#include "ui/vision/StatusStrip.h"

#include "engine/base/Numbers.h"
#include "engine/ui/Image.h"

#include <algorithm>

namespace Quorvel::UI {

bool StatusStrip::Clear() {
    if (!tex_) {
        tex_ = Engine::Texture2D::Create(kWidth, 1, Engine::TextureFormat::RGBA8);
        if (!tex_) return false;
        tex_->SetFilterMode(Engine::FilterMode::Point);
    }
    auto& px = tex_->RawData();
    std::fill(px.begin(), px.end(), std::uint8_t(0));
    return true;
}

void StatusStrip::Mark(double share, const Colour& colour) {
    if (!tex_) return;
    // A share of 0.5 marks texel 64; 1.0 gives 128, which the clamp brings back to 127.
    const int i = std::clamp(Engine::SaturateToInt<int>(share * kWidth), 0, kWidth - 1);
    std::copy(colour.begin(), colour.end(), tex_->RawData().begin() + i * 4);
}

void StatusStrip::Show(Engine::UI::RawImage* image) {
    if (!tex_) return;
    tex_->Apply();
    if (image) image->texture = tex_;
}

} // namespace Quorvel::UI
