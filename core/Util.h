#pragma once
// Time codes at the project frame rate, fractal noise, 2D vector and Bezier helpers.
#include <glm/vec2.hpp>

#include <functional>
#include <string>

namespace Quorvel {

class Util {
public:
    // Whole-second time code; with includeFPS "h:mm:ss:ff".
    static std::string Time2Str(float time, bool includeFPS);
    // Time code with tenths of a second.
    static std::string Time2Strf(float time, bool includeFPS);
    // Seconds from "h:m:s:f" (each part at most two characters), or -1.
    static float Str2Time(const std::string& str);
    // A media length for lists: "12.5s", "2.5min".
    static std::string Duration2Str(float duration);
    // The same rules at an explicit frame rate (the three above read the project's).
    static std::string Time2Str(float time, bool includeFPS, float fps);
    static std::string Time2Strf(float time, bool includeFPS, float fps);
    static float Str2Time(const std::string& str, float fps);
    // Where the three above read the project's frame rate (30 until the program names it).
    static void SetFrameRateSource(std::function<float()> source);

    static glm::vec2 Coord2Polar(glm::vec2 coord);
    static glm::vec2 Polar2Coord(glm::vec2 polar);
    static glm::vec2 Rotate(glm::vec2 v, float rad);
    static glm::vec2 Scale(glm::vec2 v, glm::vec2 size);
    // Screen-space offsets and sizes against the pixel size of the current viewport (unchanged
    // until the program names where that size comes from).
    static glm::vec2 NormScreen(glm::vec2 vec);
    static glm::vec2 DeNormScreen(glm::vec2 vec);
    static void SetViewportSizeSource(std::function<glm::vec2()> source);

    // Cubic Bezier with P0 = anchor1, P1 = control1, P2 = control2, P3 = anchor2.
    static glm::vec2 GetBezierPoint(glm::vec2 anchor1, glm::vec2 control1, glm::vec2 anchor2, glm::vec2 control2,
                                    float t);
    static void GetBezierPoint(glm::vec2 anchor1, glm::vec2 control1, glm::vec2 anchor2, glm::vec2 control2, float t,
                               glm::vec2& result);

    // Sum of `octaves` octaves of 2D Perlin noise, centred: amp * (sum / total - 0.5), with amp
    // the amplitude after the last octave (projects rely on this scale).
    static float OctavePerlin(float x, float y, float freq, float amp, int octaves, float amp_mult);
    // 2D Perlin noise, about 0 to 1.
    static float PerlinNoise(float x, float y);
};

} // namespace Quorvel
