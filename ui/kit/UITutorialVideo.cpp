#include "ui/kit/UITutorialVideo.h"

#include "engine/app/Time.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "media/native/QVNative.h"

namespace Quorvel::UI {

std::string UITutorialVideo::Find(const std::string& path) {
    return Engine::Resources::Find(path, {".mp4", ".webm", ".mov"}).value_or("");
}

bool UITutorialVideo::Open(const std::string& file) {
    Release();
    if (file.empty()) return false;
    decoder_ = qv_vdec_open(file.c_str(), 1.0f, 0);
    qv_video_info info{};
    if (!decoder_ || qv_vdec_info(decoder_, &info) != 1 || info.width <= 0 || info.height <= 0) {
        Engine::Log::Warning("cannot play the tutorial clip " + file);
        Release();
        return false;
    }
    duration_ = info.duration;
    texture_ = Engine::Texture2D::Create(info.width, info.height);
    clock_ = 0.0;
    playing_ = false;
    double t = 0.0;
    if (const uint8_t* rgb = qv_vdec_seek(decoder_, 0.0, 1, &t)) {
        frameTime_ = t;
        show(rgb);
    }
    if (Target) Target->texture = texture_;
    return true;
}

int UITutorialVideo::Width() const { return texture_ ? texture_->Width() : 0; }
int UITutorialVideo::Height() const { return texture_ ? texture_->Height() : 0; }

void UITutorialVideo::show(const unsigned char* rgb) {
    // Decoded rows run top to bottom; textures start at the bottom.
    const int w = texture_->Width(), h = texture_->Height();
    std::vector<std::uint8_t>& px = texture_->RawData();
    for (int y = 0; y < h; ++y) {
        const unsigned char* src = rgb + static_cast<size_t>(h - 1 - y) * w * 3;
        std::uint8_t* dst = px.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            dst[x * 4 + 0] = src[x * 3 + 0];
            dst[x * 4 + 1] = src[x * 3 + 1];
            dst[x * 4 + 2] = src[x * 3 + 2];
            dst[x * 4 + 3] = 255;
        }
    }
    texture_->Apply();
    Engine::UI::Canvas::MarkDirty();
}

void UITutorialVideo::Update() {
    if (!decoder_ || !playing_) return;
    clock_ += Engine::Time::UnscaledDeltaTime();
    const unsigned char* latest = nullptr;
    double t = frameTime_;
    while (t < clock_) {
        const uint8_t* rgb = qv_vdec_next(decoder_, &t);
        if (!rgb) { // the end: loop from the start
            clock_ = 0.0;
            rgb = qv_vdec_seek(decoder_, 0.0, 1, &t);
            if (!rgb) break;
            latest = rgb;
            break;
        }
        latest = rgb;
    }
    if (latest) {
        frameTime_ = t;
        show(latest);
    }
}

void UITutorialVideo::Release() {
    if (decoder_) qv_vdec_close(decoder_);
    decoder_ = nullptr;
    if (Target && Target->texture == texture_) Target->texture = nullptr;
    texture_.reset();
    playing_ = false;
    frameTime_ = clock_ = duration_ = 0.0;
}

} // namespace Quorvel::UI
