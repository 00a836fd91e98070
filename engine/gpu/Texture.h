#pragma once
// GPU textures. Every texture is an immutable-storage GL texture (so compute kernels may write it),
// without mipmaps, sampled with the filter and wrap modes set on it. Row 0 is the bottom row.
#include "engine/gpu/GpuTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

struct PixelImage;

class RenderTexture;

class Texture : public std::enable_shared_from_this<Texture> {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Slices of a 2D array, depth of a volume, 1 for a plain 2D texture.
    int Depth() const { return depth_; }
    TextureDimension Dimension() const { return dimension_; }
    TextureFormat Format() const { return format_; }
    FilterMode GetFilterMode() const { return filter_; }
    WrapMode GetWrapMode() const { return wrap_; }
    void SetFilterMode(FilterMode mode);
    void SetWrapMode(WrapMode mode);

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    // A process-wide serial number, used in command dumps when the texture has no name.
    std::uint64_t Serial() const { return serial_; }
    std::string Label() const;

    // The GL texture; a target whose storage waits for its first use makes it now.
    GLuint GLName() const {
        if (deferred_) const_cast<Texture*>(this)->MakeStorage();
        return tex_;
    }
    GLenum GLTarget() const { return ToGLTarget(dimension_); }
    // The texture to sample: for a multisampled target this resolves first.
    virtual GLuint SampleName() { return tex_; }
    bool Valid() const { return tex_ != 0 || deferred_; }
    // Whether the GPU memory is taken (false for a target whose storage waits for its first use).
    bool HasStorage() const { return tex_ != 0 && !deferred_; }
    // The GL texture exists in the current context (false after the context was lost and remade).
    bool IsCreated() const;

protected:
    // `deferStorage`: no GL texture until MakeStorage (a render target made before it is needed).
    Texture(int width, int height, int depth, TextureDimension dimension, TextureFormat format,
            bool deferStorage = false);
    void ApplySamplerState();
    // Makes the storage of a texture that deferred it (the render target's framebuffer with it).
    virtual void MakeStorage() {}
    // Makes the GL texture when it does not exist in the current context yet; false without a context.
    bool EnsureStorage();

    int width_ = 0, height_ = 0, depth_ = 1;
    TextureDimension dimension_ = TextureDimension::Tex2D;
    TextureFormat format_ = TextureFormat::RGBA8;
    FilterMode filter_ = FilterMode::Bilinear;
    WrapMode wrap_ = WrapMode::Clamp;
    std::string name_;
    std::uint64_t serial_ = 0;
    GLuint tex_ = 0;
    unsigned generation_ = 0;
    bool deferred_ = false;
};

// A 2D texture with a CPU copy of its pixels: callers fill the copy (LoadRawData, RawData, SetPixel)
// and Apply uploads it; ReadPixels copies from the active render target into the CPU copy. Made
// without a GL context it is CPU-only until the first Apply under one.
class Texture2D : public Texture {
public:
    static std::shared_ptr<Texture2D> Create(int width, int height, TextureFormat format = TextureFormat::RGBA8);
    // A decoded image (top row first) as an uploaded RGBA8 texture with its rows bottom first, as
    // GL samples them, named `name`; null for an empty image.
    static std::shared_ptr<Texture2D> FromImage(const PixelImage& image, const std::string& name);

    std::vector<std::uint8_t>& RawData() { return data_; }
    const std::vector<std::uint8_t>& RawData() const { return data_; }
    size_t RawSize() const { return data_.size(); }
    // Copies `size` bytes (must be the full image size) into the CPU copy. False on a size mismatch.
    bool LoadRawData(const void* bytes, size_t size);
    // Uploads the CPU copy (all rows, alignment 1).
    void Apply();

    // Reads the rectangle (x, y, w, h) of the active render target into the CPU copy at (dstX, dstY).
    // Returns false when there is no active target or the rectangle does not fit.
    bool ReadPixels(int x, int y, int w, int h, int dstX = 0, int dstY = 0);
    bool ReadPixels(RenderTexture& source, int x, int y, int w, int h, int dstX = 0, int dstY = 0);

    // 8-bit formats only: channel values of pixel (x, y) as 0..255 (missing channels read 0, alpha 255).
    void GetPixel32(int x, int y, std::uint8_t rgba[4]) const;
    void SetPixel32(int x, int y, const std::uint8_t rgba[4]);

private:
    Texture2D(int width, int height, TextureFormat format);
    std::vector<std::uint8_t> data_;
};

// A volume texture (sampler3D) with a CPU copy, as Texture2D.
class Texture3D : public Texture {
public:
    static std::shared_ptr<Texture3D> Create(int width, int height, int depth, TextureFormat format);
    std::vector<std::uint8_t>& RawData() { return data_; }
    const std::vector<std::uint8_t>& RawData() const { return data_; }
    // Float values per channel; stored as half floats for half formats.
    bool SetPixelsFloat(const std::vector<float>& values);
    std::vector<float> GetPixelsFloat() const;
    // Uploads slice z only (used while filling a volume slice by slice) or everything.
    void ApplySlice(int z);
    void Apply();

private:
    Texture3D(int width, int height, int depth, TextureFormat format);
    std::vector<std::uint8_t> data_;
};

// A 2D texture array (sampler2DArray) filled slice by slice from CPU memory.
class Texture2DArray : public Texture {
public:
    static std::shared_ptr<Texture2DArray> Create(int width, int height, int slices, TextureFormat format);
    bool SetSlice(int slice, const void* bytes, size_t size);

private:
    Texture2DArray(int width, int height, int slices, TextureFormat format);
};

} // namespace Engine
