#pragma once
// Formats, filters and dimensions shared by textures, render targets and the executor.
#include "engine/gpu/GL.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Engine {

enum class TextureFormat {
    RGBA8, // 8-bit RGBA ("ARGB32")
    RGB24, // 8-bit RGB, uploaded from raw memory
    R8,
    RG8,
    RGBA16F, // half-float RGBA
    RGBA32F, // float RGBA
    R16F,
    RG16F,
    R32F,
    RG32F,
};

enum class TextureDimension { Tex2D, Tex2DArray, Tex3D, Cube };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Clamp, Repeat, Mirror };

struct GLFormatInfo {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    int bytesPerPixel;
    int channels;
    bool isFloat;
};

const GLFormatInfo& FormatInfo(TextureFormat f);
const char* ToString(TextureFormat f);
const char* ToString(FilterMode f);
GLenum ToGLTarget(TextureDimension d);

// Converts between IEEE half and float (the CPU side of half-float textures).
std::uint16_t FloatToHalf(float f);
float HalfToFloat(std::uint16_t h);

} // namespace Engine
