/*
 * Creates, fills and frees GL textures, which may be made before a GL context exists and remade
 * after one is lost. The base class keeps size, format and sampler modes on the CPU; EnsureStorage
 * turns them into a GL texture in the current context and notes the context generation it belongs
 * to. 2D and volume textures also keep their pixels on the CPU: callers change that copy, then an
 * Apply call ensures the storage and uploads. Array textures send slices straight to GL. Uploads
 * and sampler changes leave the texture bound to its target.
 */
#include "engine/gpu/Texture.h"

#include "engine/app/Redraw.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"

#include <atomic>
#include <cstring>

namespace Engine {

namespace {
// Atomic, so textures made on different threads still get different numbers; the first is 1.
std::atomic<std::uint64_t> g_serial{0};
}

Texture::Texture(int width, int height, int depth, TextureDimension dimension, TextureFormat format, bool deferStorage)
    : width_(width), height_(height), depth_(depth), dimension_(dimension), format_(format), serial_(++g_serial),
      deferred_(deferStorage) {
    if (!deferred_) EnsureStorage();
}

// Does nothing when the GL texture already belongs to the current context generation. Otherwise it
// makes a new one and leaves the old name undeleted, since a name from a lost context may mean
// something else in the new one. A remade texture has no defined pixels until they are uploaded
// again.
bool Texture::EnsureStorage() {
    if (tex_ && generation_ == GfxContext::Generation()) return true;
    // Failing here changes no field, so a later call can try again once a context is current.
    if (!GfxContext::Current() || width_ <= 0 || height_ <= 0 || depth_ <= 0) return false;
    // Made before any context (or for another one): the GL texture is made now, in this context.
    generation_ = GfxContext::Generation();
    const GLenum target = GLTarget();
    glGenTextures(1, &tex_);
    glBindTexture(target, tex_);
    const GLenum internal = FormatInfo(format_).internalFormat;
    // A cube takes the 2D call, which allocates its six faces at once; the 3D call also gets the
    // depth or the number of slices.
    if (dimension_ == TextureDimension::Tex2D || dimension_ == TextureDimension::Cube)
        glTexStorage2D(target, 1, internal, width_, height_);
    else glTexStorage3D(target, 1, internal, width_, height_, depth_);
    // Filter and wrap may have been set while there was no GL texture to take them.
    ApplySamplerState();
    return true;
}

Texture::~Texture() {
    // After a context change the stored number may name another live texture, so it is deleted
    // only in the generation that made it.
    if (tex_ && generation_ == GfxContext::Generation() && GfxContext::Current()) glDeleteTextures(1, &tex_);
}

bool Texture::IsCreated() const { return tex_ != 0 && generation_ == GfxContext::Generation(); }

std::string Texture::Label() const { return name_.empty() ? "tex" + std::to_string(serial_) : name_; }

void Texture::SetFilterMode(FilterMode mode) {
    filter_ = mode;
    ApplySamplerState();
}

void Texture::SetWrapMode(WrapMode mode) {
    wrap_ = mode;
    ApplySamplerState();
}

void Texture::ApplySamplerState() {
    // Without a GL texture the modes stay in the fields, and EnsureStorage calls this again once
    // it has made one.
    if (!tex_) return;
    const GLenum target = GLTarget();
    glBindTexture(target, tex_);
    const GLint f = filter_ == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, f);
    const GLint w = wrap_ == WrapMode::Repeat   ? GL_REPEAT
                    : wrap_ == WrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                : GL_CLAMP_TO_EDGE;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, w);
    // R is the third coordinate; plain 2D textures have none, and an array picks its slice by
    // index, not by wrapping.
    if (dimension_ == TextureDimension::Tex3D || dimension_ == TextureDimension::Cube)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, w);
}

// ---- Texture2D ----

Texture2D::Texture2D(int width, int height, TextureFormat format)
    : Texture(width, height, 1, TextureDimension::Tex2D, format) {
    // Widened before multiplying, so the byte count of a large image is not computed in int.
    data_.assign(static_cast<size_t>(width) * height * FormatInfo(format).bytesPerPixel, 0);
}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format) {
    if (width <= 0 || height <= 0) {
        Log::Error("Texture2D: invalid size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    // make_shared cannot reach the private constructor.
    return std::shared_ptr<Texture2D>(new Texture2D(width, height, format));
}

std::shared_ptr<Texture2D> Texture2D::FromImage(const PixelImage& image, const std::string& name) {
    if (image.width <= 0 || image.height <= 0) return nullptr;
    auto tex = Create(image.width, image.height, TextureFormat::RGBA8);
    const size_t row = static_cast<size_t>(image.width) * 4;
    // Checked before the copy, which reads height rows of width * 4 bytes; a longer buffer passes
    // and its tail is ignored.
    if (image.pixels.size() < row * static_cast<size_t>(image.height)) return nullptr;
    // Turns the image upside down: with height 3, source row 0 goes to row 2, row 1 stays and row
    // 2 goes to row 0.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(tex->data_.data() + row * static_cast<size_t>(image.height - 1 - y),
                    image.pixels.data() + row * static_cast<size_t>(y), row);
    tex->SetName(name);
    tex->Apply();
    return tex;
}

// Changes the CPU copy only; the GPU keeps its old pixels until Apply.
bool Texture2D::LoadRawData(const void* bytes, size_t size) {
    if (!bytes || size != data_.size()) {
        Log::Error("Texture2D.LoadRawData: expected " + std::to_string(data_.size()) + " bytes, got " +
                   std::to_string(size));
        return false;
    }
    std::memcpy(data_.data(), bytes, size);
    return true;
}

// Without a context this returns quietly and the CPU copy stays ready for a later Apply; after a
// context change it fills the remade texture from that copy.
void Texture2D::Apply() {
    if (!EnsureStorage()) return;
    const auto& fi = FormatInfo(format_);
    glBindTexture(GL_TEXTURE_2D, tex_);
    // Rows are packed without padding. Under GL's default alignment of 4, rows of 3 bytes would be
    // read 4 bytes apart.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, fi.format, fi.type, data_.data());
    Redraw::Request(static_cast<const Texture*>(this)); // new pixels the window may show
}

bool Texture2D::ReadPixels(int x, int y, int w, int h, int dstX, int dstY) {
    auto active = RenderTexture::Active();
    if (!active) {
        Log::Error("Texture2D.ReadPixels: no active render target");
        return false;
    }
    return ReadPixels(*active, x, y, w, h, dstX, dstY);
}

// Fills the CPU copy only, so Apply must follow before the GPU texture shows the result. The
// destination rectangle is checked here; the source one is left to the render target.
bool Texture2D::ReadPixels(RenderTexture& source, int x, int y, int w, int h, int dstX, int dstY) {
    if (w <= 0 || h <= 0 || dstX < 0 || dstY < 0 || dstX + w > width_ || dstY + h > height_) {
        Log::Error("Texture2D.ReadPixels: the rectangle does not fit the texture");
        return false;
    }
    const auto& fi = FormatInfo(format_);
    if (dstX == 0 && w == width_) // whole rows: straight into the CPU copy
        return source.ReadPixels(x, y, w, h, format_,
                                 data_.data() + static_cast<size_t>(dstY) * width_ * fi.bytesPerPixel);
    // A narrower rectangle goes through a packed buffer, so a failed read leaves the CPU copy as
    // it was.
    std::vector<std::uint8_t> rows(static_cast<size_t>(w) * h * fi.bytesPerPixel);
    if (!source.ReadPixels(x, y, w, h, format_, rows.data())) return false;
    const size_t rowBytes = static_cast<size_t>(w) * fi.bytesPerPixel;
    for (int r = 0; r < h; ++r) {
        // Skips dstY + r full rows and dstX pixels. With width 8, 4 bytes per pixel, dstX 2 and
        // dstY 1, the first row lands at byte (1 * 8 + 2) * 4 = 40.
        std::memcpy(data_.data() + (static_cast<size_t>(dstY + r) * width_ + dstX) * fi.bytesPerPixel,
                    rows.data() + r * rowBytes, rowBytes);
    }
    return true;
}

void Texture2D::GetPixel32(int x, int y, std::uint8_t rgba[4]) const {
    // Defaults for channels the format lacks; a float format or a pixel outside the texture gives
    // this opaque black.
    rgba[0] = rgba[1] = rgba[2] = 0;
    rgba[3] = 255;
    const auto& fi = FormatInfo(format_);
    if (fi.isFloat || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const std::uint8_t* p = data_.data() + (static_cast<size_t>(y) * width_ + x) * fi.bytesPerPixel;
    for (int c = 0; c < fi.channels; ++c) rgba[c] = p[c];
}

// Writes the CPU copy only; a float format or a pixel outside is ignored without an error.
void Texture2D::SetPixel32(int x, int y, const std::uint8_t rgba[4]) {
    const auto& fi = FormatInfo(format_);
    if (fi.isFloat || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = data_.data() + (static_cast<size_t>(y) * width_ + x) * fi.bytesPerPixel;
    for (int c = 0; c < fi.channels; ++c) p[c] = rgba[c];
}

// ---- Texture3D ----

Texture3D::Texture3D(int width, int height, int depth, TextureFormat format)
    : Texture(width, height, depth, TextureDimension::Tex3D, format) {
    data_.assign(static_cast<size_t>(width) * height * depth * FormatInfo(format).bytesPerPixel, 0);
}

std::shared_ptr<Texture3D> Texture3D::Create(int width, int height, int depth, TextureFormat format) {
    if (width <= 0 || height <= 0 || depth <= 0) {
        Log::Error("Texture3D: invalid size");
        return nullptr;
    }
    return std::shared_ptr<Texture3D>(new Texture3D(width, height, depth, format));
}

// Needs one value for each channel of each voxel, so a 2x2x2 volume with 4 channels takes 32.
// Another count or a non-float format returns false and leaves the copy untouched.
bool Texture3D::SetPixelsFloat(const std::vector<float>& values) {
    const auto& fi = FormatInfo(format_);
    const size_t n = static_cast<size_t>(width_) * height_ * depth_ * fi.channels;
    if (values.size() != n || !fi.isFloat) return false;
    if (fi.type == GL_FLOAT) {
        std::memcpy(data_.data(), values.data(), n * 4);
    } else {
        auto* h = reinterpret_cast<std::uint16_t*>(data_.data());
        for (size_t i = 0; i < n; ++i) h[i] = FloatToHalf(values[i]);
    }
    return true;
}

std::vector<float> Texture3D::GetPixelsFloat() const {
    const auto& fi = FormatInfo(format_);
    const size_t n = static_cast<size_t>(width_) * height_ * depth_ * fi.channels;
    std::vector<float> out(n);
    if (fi.type == GL_FLOAT) {
        std::memcpy(out.data(), data_.data(), n * 4);
    } else if (fi.type == GL_HALF_FLOAT) {
        auto* h = reinterpret_cast<const std::uint16_t*>(data_.data());
        for (size_t i = 0; i < n; ++i) out[i] = HalfToFloat(h[i]);
    } else {
        // 8-bit channels map 0..255 to 0..1, so 51 becomes 0.2.
        for (size_t i = 0; i < n; ++i) out[i] = data_[i] / 255.0f;
    }
    return out;
}

void Texture3D::ApplySlice(int z) {
    // The range is tested first, so a bad slice does not create storage.
    if (z < 0 || z >= depth_ || !EnsureStorage()) return;
    const auto& fi = FormatInfo(format_);
    glBindTexture(GL_TEXTURE_3D, tex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Slices lie one after another: 16 x 16 pixels of 8 bytes make 2048 bytes, so slice 3 starts
    // at byte 6144.
    const size_t sliceBytes = static_cast<size_t>(width_) * height_ * fi.bytesPerPixel;
    glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, z, width_, height_, 1, fi.format, fi.type, data_.data() + sliceBytes * z);
}

void Texture3D::Apply() {
    if (!EnsureStorage()) return;
    const auto& fi = FormatInfo(format_);
    glBindTexture(GL_TEXTURE_3D, tex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, width_, height_, depth_, fi.format, fi.type, data_.data());
}

// ---- Texture2DArray ----

Texture2DArray::Texture2DArray(int width, int height, int slices, TextureFormat format)
    : Texture(width, height, slices, TextureDimension::Tex2DArray, format) {}

std::shared_ptr<Texture2DArray> Texture2DArray::Create(int width, int height, int slices, TextureFormat format) {
    if (width <= 0 || height <= 0 || slices <= 0) {
        Log::Error("Texture2DArray: invalid size");
        return nullptr;
    }
    return std::shared_ptr<Texture2DArray>(new Texture2DArray(width, height, slices, format));
}

// Keeps no CPU copy, so after a context change the caller must set the slices again. The size must
// match one slice exactly.
bool Texture2DArray::SetSlice(int slice, const void* bytes, size_t size) {
    const auto& fi = FormatInfo(format_);
    if (slice < 0 || slice >= depth_ || size != static_cast<size_t>(width_) * height_ * fi.bytesPerPixel ||
        !EnsureStorage())
        return false;
    glBindTexture(GL_TEXTURE_2D_ARRAY, tex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, slice, width_, height_, 1, fi.format, fi.type, bytes);
    return true;
}

} // namespace Engine
