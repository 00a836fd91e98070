#include "engine/gpu/GpuTypes.h"

#include <cstdint>
#include <cstring>

namespace Engine {

const GLFormatInfo& FormatInfo(TextureFormat f) {
    static const GLFormatInfo table[] = {
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 4, false},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3, 3, false},
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 1, false},
        {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, 2, false},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, 4, true},
        {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, 4, true},
        {GL_R16F, GL_RED, GL_HALF_FLOAT, 2, 1, true},
        {GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, 2, true},
        {GL_R32F, GL_RED, GL_FLOAT, 4, 1, true},
        {GL_RG32F, GL_RG, GL_FLOAT, 8, 2, true},
    };
    return table[static_cast<int>(f)];
}

const char* ToString(TextureFormat f) {
    static const char* names[] = {"RGBA8",   "RGB24", "R8",    "RG8",  "RGBA16F",
                                  "RGBA32F", "R16F",  "RG16F", "R32F", "RG32F"};
    return names[static_cast<int>(f)];
}

const char* ToString(FilterMode f) {
    switch (f) {
    case FilterMode::Point: return "point";
    case FilterMode::Bilinear: return "bilinear";
    case FilterMode::Trilinear: return "trilinear";
    }
    return "?";
}

GLenum ToGLTarget(TextureDimension d) {
    switch (d) {
    case TextureDimension::Tex2D: return GL_TEXTURE_2D;
    case TextureDimension::Tex2DArray: return GL_TEXTURE_2D_ARRAY;
    case TextureDimension::Tex3D: return GL_TEXTURE_3D;
    case TextureDimension::Cube: return GL_TEXTURE_CUBE_MAP;
    }
    return GL_TEXTURE_2D;
}

std::uint16_t FloatToHalf(float value) {
    std::uint32_t x;
    std::memcpy(&x, &value, 4);
    const std::uint32_t sign = (x >> 16) & 0x8000u;
    std::uint32_t mant = x & 0x007fffffu;
    int exp = static_cast<int>((x >> 23) & 0xffu);
    if (exp == 0xff) return static_cast<std::uint16_t>(sign | 0x7c00u | (mant ? 0x200u : 0u)); // inf / nan
    exp = exp - 127 + 15;
    if (exp >= 0x1f) return static_cast<std::uint16_t>(sign | 0x7c00u); // overflow -> inf
    if (exp <= 0) {
        if (exp < -10) return static_cast<std::uint16_t>(sign); // underflow -> signed zero
        mant |= 0x00800000u;
        const int shift = 14 - exp;
        std::uint32_t half = mant >> shift;
        const std::uint32_t rem = mant & ((1u << shift) - 1u);
        const std::uint32_t mid = 1u << (shift - 1);
        if (rem > mid || (rem == mid && (half & 1u))) ++half; // round half to even
        return static_cast<std::uint16_t>(sign | half);
    }
    std::uint32_t half = (static_cast<std::uint32_t>(exp) << 10) | (mant >> 13);
    const std::uint32_t rem = mant & 0x1fffu;
    if (rem > 0x1000u || (rem == 0x1000u && (half & 1u))) ++half; // may carry into the exponent: still correct
    return static_cast<std::uint16_t>(sign | half);
}

float HalfToFloat(std::uint16_t h) {
    const std::uint32_t sign = (h & 0x8000u) << 16;
    std::uint32_t exp = (h >> 10) & 0x1fu;
    std::uint32_t mant = h & 0x3ffu;
    std::uint32_t bits;
    if (exp == 0) {
        if (mant == 0) {
            bits = sign;
        } else { // subnormal: normalise
            int e = -1;
            do {
                ++e;
                mant <<= 1;
            } while ((mant & 0x400u) == 0);
            bits = sign | (static_cast<std::uint32_t>(127 - 15 - e) << 23) | ((mant & 0x3ffu) << 13);
        }
    } else if (exp == 0x1f) {
        bits = sign | 0x7f800000u | (mant << 13);
    } else {
        bits = sign | ((exp - 15 + 127) << 23) | (mant << 13);
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

} // namespace Engine
