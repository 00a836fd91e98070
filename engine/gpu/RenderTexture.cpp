#include "engine/gpu/RenderTexture.h"

#include "engine/base/Numbers.h"
#include "engine/gpu/GLProgram.h"

#include "engine/gpu/GfxContext.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace Engine {

namespace {
std::shared_ptr<RenderTexture> g_active;
GLuint g_readFbo = 0;
unsigned g_readFboGeneration = 0;

GLuint ReadFbo() {
    if (g_readFbo == 0 || g_readFboGeneration != GfxContext::Generation()) {
        glGenFramebuffers(1, &g_readFbo);
        g_readFboGeneration = GfxContext::Generation();
    }
    return g_readFbo;
}

void AttachColor(GLenum fboTarget, Texture& tex, GLuint name, int slice) {
    if (tex.Dimension() == TextureDimension::Tex2D)
        glFramebufferTexture2D(fboTarget, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    else glFramebufferTextureLayer(fboTarget, GL_COLOR_ATTACHMENT0, name, 0, slice);
}
} // namespace

bool RenderTextureDesc::operator==(const RenderTextureDesc& o) const {
    return width == o.width && height == o.height && volumeDepth == o.volumeDepth && dimension == o.dimension &&
           format == o.format && depthBits == o.depthBits && msaaSamples == o.msaaSamples &&
           randomWrite == o.randomWrite && filter == o.filter && wrap == o.wrap;
}

std::string RenderTextureDesc::ToString() const {
    std::ostringstream s;
    s << width << "x" << height;
    if (dimension != TextureDimension::Tex2D)
        s << "x" << volumeDepth << (dimension == TextureDimension::Tex3D ? " 3D" : " array");
    s << " " << Engine::ToString(format);
    if (depthBits) s << " depth" << depthBits;
    if (msaaSamples > 1) s << " aa" << msaaSamples;
    if (randomWrite) s << " rw";
    s << " " << Engine::ToString(filter);
    return s.str();
}

RenderTexture::RenderTexture(const RenderTextureDesc& desc, bool deferStorage)
    : Texture(desc.width, desc.height, desc.dimension == TextureDimension::Tex2D ? 1 : desc.volumeDepth, desc.dimension,
              desc.format, deferStorage),
      desc_(desc) {
    filter_ = desc.filter;
    wrap_ = desc.wrap;
    ApplySamplerState();
}

RenderTexture::~RenderTexture() {
    if (g_active.get() == this) g_active.reset();
    if (generation_ != GfxContext::Generation() || !GfxContext::Current()) return;
    for (auto& [slice, fbo] : fbos_) glDeleteFramebuffers(1, &fbo);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (msaaColor_) glDeleteRenderbuffers(1, &msaaColor_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
}

std::optional<RenderTextureDesc> RenderTexture::Checked(const RenderTextureDesc& in) {
    RenderTextureDesc desc = in;
    if (!GfxContext::Current()) {
        Log::Error("RenderTexture: no GL context");
        return std::nullopt;
    }
    GLint maxSize = 0, maxSamples = 1;
    glGetIntegerv(desc.dimension == TextureDimension::Tex3D ? GL_MAX_3D_TEXTURE_SIZE : GL_MAX_TEXTURE_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (desc.width <= 0 || desc.height <= 0 || desc.width > maxSize || desc.height > maxSize ||
        (desc.dimension != TextureDimension::Tex2D && desc.volumeDepth <= 0)) {
        Log::Error("RenderTexture: invalid size " + desc.ToString());
        return std::nullopt;
    }
    if (desc.dimension != TextureDimension::Tex2D) desc.msaaSamples = 1; // layered targets are never multisampled
    desc.msaaSamples = std::clamp(desc.msaaSamples, 1, std::max(1, maxSamples));
    if (desc.randomWrite) desc.msaaSamples = 1;
    if (desc.depthBits != 0) desc.depthBits = desc.depthBits <= 16 ? 16 : 24;
    return desc;
}

std::shared_ptr<RenderTexture> RenderTexture::Create(const RenderTextureDesc& in) {
    const auto desc = Checked(in);
    if (!desc) return nullptr;
    std::shared_ptr<RenderTexture> rt(new RenderTexture(*desc, false));
    if (!rt->Allocate()) return nullptr;
    return rt;
}

std::shared_ptr<RenderTexture> RenderTexture::CreateOnFirstUse(const RenderTextureDesc& in) {
    const auto desc = Checked(in);
    if (!desc) return nullptr;
    return std::shared_ptr<RenderTexture>(new RenderTexture(*desc, true));
}

void RenderTexture::MakeStorage() {
    if (!deferred_) return;
    deferred_ = false;
    if (!EnsureStorage() || !Allocate()) Log::Error("RenderTexture: cannot make the storage of " + desc_.ToString());
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depthBits, TextureFormat format,
                                                     int msaaSamples) {
    RenderTextureDesc d;
    d.width = width;
    d.height = height;
    d.depthBits = depthBits;
    d.format = format;
    d.msaaSamples = msaaSamples;
    return Create(d);
}

bool RenderTexture::Allocate() {
    if (!tex_) return false;
    const GLenum internal = FormatInfo(desc_.format).internalFormat;
    if (desc_.msaaSamples > 1) {
        glGenRenderbuffers(1, &msaaColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, desc_.msaaSamples, internal, width_, height_);
    }
    // The depth buffer comes with the first draw or clear that uses depth (EnsureDepth).
    GLint prev = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prev);
    const GLuint fbo = DrawFramebuffer(0);
    const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, prev);
    if (fbo == 0 || status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("RenderTexture: the target " + desc_.ToString() + " is not renderable here");
        return false;
    }
    return true;
}

void RenderTexture::EnsureDepth() {
    MakeStorage();
    if (!tex_ || !desc_.depthBits || depthRb_) return;
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    const GLenum df = desc_.depthBits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
    if (desc_.msaaSamples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, desc_.msaaSamples, df, width_, height_);
    else glRenderbufferStorage(GL_RENDERBUFFER, df, width_, height_);
    GLint prev = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prev);
    for (const auto& [slice, fbo] : fbos_) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prev));
}

GLuint RenderTexture::DrawFramebuffer(int slice) {
    MakeStorage();
    if (!tex_) return 0;
    RunHeldClear();
    slice = std::clamp(slice, 0, depth_ - 1);
    auto it = fbos_.find(slice);
    if (it != fbos_.end()) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, it->second);
        return it->second;
    }
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    if (msaaColor_) glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
    else AttachColor(GL_DRAW_FRAMEBUFFER, *this, tex_, slice);
    if (depthRb_) glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    const GLenum buf = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &buf);
    fbos_[slice] = fbo;
    return fbo;
}

void RenderTexture::Resolve() {
    if (!dirty_ || !msaaColor_) return;
    dirty_ = false;
    GLint prevDraw = 0, prevRead = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
    if (!resolveFbo_) {
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos_.at(0));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, prevDraw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, prevRead);
}

void RenderTexture::HoldClear(const glm::vec4& color, const ContentKey& clearedKey) {
    // A clear over a held one leaves the pixels as they are: the first one's key stays theirs.
    if (!heldClear_) heldBack_ = Content();
    MarkCleared(color);
    heldClear_ = color;
    SetContent(clearedKey);
}

void RenderTexture::DropHeldClear() {
    heldClear_.reset();
    heldBack_.reset();
}

void RenderTexture::RunHeldClear() {
    if (!heldClear_) return;
    const glm::vec4 c = *heldClear_;
    DropHeldClear();
    // Whatever state the caller is in stays as it was.
    GLint prevDraw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    GLfloat prevColor[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, prevColor);
    DrawFramebuffer(0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(prevColor[0], prevColor[1], prevColor[2], prevColor[3]);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prevDraw));
}

GLuint RenderTexture::SampleName() {
    MakeStorage();
    RunHeldClear();
    Resolve();
    return tex_;
}

GLuint BindReadFramebuffer(Texture& tex, int slice) {
    const GLuint name = tex.SampleName(); // resolves a multisampled target
    const GLuint fbo = ReadFbo();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    AttachColor(GL_READ_FRAMEBUFFER, tex, name, std::clamp(slice, 0, tex.Depth() - 1));
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return fbo;
}

bool RenderTexture::ReadPixels(int x, int y, int w, int h, TextureFormat as, void* out, int slice) {
    MakeStorage();
    if (!tex_ || !out || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > width_ || y + h > height_ || slice < 0 ||
        slice >= depth_) {
        Log::Error("RenderTexture.ReadPixels: the rectangle is outside the target");
        return false;
    }
    GLint prevRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
    BindReadFramebuffer(*this, slice);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const size_t n = static_cast<size_t>(w) * h;
    const bool srcFloat = FormatInfo(desc_.format).isFloat;
    // The caller's layout is one GL reads: straight into the caller's memory (packed RGB bytes
    // where the context reads them: every desktop GL, a GLES that names them its own format).
    auto readsRGB = [] {
        if (!ContextIsES()) return true;
        GLint format = 0, type = 0;
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &type);
        return format == GL_RGB && type == GL_UNSIGNED_BYTE;
    };
    GLenum direct = 0;
    if (!srcFloat && as == TextureFormat::RGBA8) direct = GL_RGBA;
    else if (srcFloat && as == TextureFormat::RGBA32F) direct = GL_RGBA;
    else if (!srcFloat && as == TextureFormat::RGB24 && readsRGB()) direct = GL_RGB;
    if (direct) {
        glReadPixels(x, y, w, h, direct, srcFloat ? GL_FLOAT : GL_UNSIGNED_BYTE, out);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, prevRead);
        return true;
    }
    // RGBA with UNSIGNED_BYTE or FLOAT is the pair every GL and GLES implementation reads.
    std::vector<std::uint8_t> bytes;
    std::vector<float> floats;
    if (srcFloat) {
        floats.resize(n * 4);
        glReadPixels(x, y, w, h, GL_RGBA, GL_FLOAT, floats.data());
    } else {
        bytes.resize(n * 4);
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, prevRead);
    auto byteAt = [&](size_t i, int c) -> std::uint8_t {
        if (!srcFloat) return bytes[i * 4 + c];
        // A NaN a shader wrote saturates to 0 instead of reaching a bare cast.
        return Engine::RoundToInt<std::uint8_t>(std::clamp(floats[i * 4 + c], 0.0f, 1.0f) * 255.0f);
    };
    auto floatAt = [&](size_t i, int c) -> float { return srcFloat ? floats[i * 4 + c] : bytes[i * 4 + c] / 255.0f; };
    const auto& fi = FormatInfo(as);
    auto* o8 = static_cast<std::uint8_t*>(out);
    auto* o32 = static_cast<float*>(out);
    auto* o16 = static_cast<std::uint16_t*>(out);
    for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < fi.channels; ++c) {
            if (!fi.isFloat) o8[i * fi.channels + c] = byteAt(i, c);
            else if (fi.type == GL_FLOAT) o32[i * fi.channels + c] = floatAt(i, c);
            else o16[i * fi.channels + c] = FloatToHalf(floatAt(i, c));
        }
    }
    return true;
}

std::vector<std::uint8_t> RenderTexture::ReadRGBA8(int slice) {
    std::vector<std::uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
    if (!ReadPixels(0, 0, width_, height_, TextureFormat::RGBA8, out.data(), slice)) out.clear();
    return out;
}

std::vector<std::uint8_t> RenderTexture::ReadRGB24(int slice) {
    std::vector<std::uint8_t> out(static_cast<size_t>(width_) * height_ * 3);
    if (!ReadPixels(0, 0, width_, height_, TextureFormat::RGB24, out.data(), slice)) out.clear();
    return out;
}

std::vector<float> RenderTexture::ReadRGBAFloat(int slice) {
    std::vector<float> out(static_cast<size_t>(width_) * height_ * 4);
    if (!ReadPixels(0, 0, width_, height_, TextureFormat::RGBA32F, out.data(), slice)) out.clear();
    return out;
}

void RenderTexture::SetActive(std::shared_ptr<RenderTexture> rt) { g_active = std::move(rt); }
std::shared_ptr<RenderTexture> RenderTexture::Active() { return g_active; }

} // namespace Engine
