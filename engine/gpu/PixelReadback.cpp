#include "engine/gpu/PixelReadback.h"

#include "engine/gpu/GfxContext.h"
#include "engine/log/Log.h"

#include <cstring>

namespace Engine {

PixelReadback::~PixelReadback() { Release(); }

void PixelReadback::Release() {
    if (buffer_ && generation_ == GfxContext::Generation() && GfxContext::Current()) glDeleteBuffers(1, &buffer_);
    buffer_ = 0;
    size_ = 0;
    pending_ = false;
}

bool PixelReadback::Start(RenderTexture& target) {
    if (!GfxContext::Current() || target.Format() != TextureFormat::RGBA8 || target.Samples() > 1) {
        Log::Error("PixelReadback: needs a single-sampled 8-bit RGBA target and a context");
        return false;
    }
    const size_t size = static_cast<size_t>(target.Width()) * target.Height() * 4;
    if (generation_ != GfxContext::Generation()) buffer_ = 0; // the old context took its buffer along
    if (!buffer_ || size != size_) {
        Release();
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer_);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_STREAM_READ);
        generation_ = GfxContext::Generation();
        size_ = size;
    } else {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer_);
    }
    GLint prevRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
    BindReadFramebuffer(target, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, target.Width(), target.Height(), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, prevRead);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    pending_ = true;
    return true;
}

bool PixelReadback::Finish(std::uint8_t* out, size_t size) {
    if (!pending_ || !out || size != size_ || !GfxContext::Current() || generation_ != GfxContext::Generation()) {
        pending_ = false;
        return false;
    }
    pending_ = false;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer_);
    const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(size), GL_MAP_READ_BIT);
    const bool ok = mapped != nullptr;
    if (ok) std::memcpy(out, mapped, size);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (!ok) Log::Error("PixelReadback: the pixel buffer cannot be mapped");
    return ok;
}

} // namespace Engine
