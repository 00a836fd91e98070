#pragma once
// The first-generation text layer's per-character animation: one motion (scale, position,
// rotation, increment, bounce, swing, wave) with typewriter, fade-in and rainbow options, applied
// to the freshly laid-out text mesh every frame. Stateless.
#include "engine/textmesh/TextMesh.h"

#include <glm/glm.hpp>

#include <functional>

namespace Quorvel::Text {

struct TextAnimatorParam {
    int Type = 0; // 1 scale, 2 position, 3 rotation, 4 increment, 5 bounce, 6 swing, 7 wave
    bool UseTypewriter = false, UseRainbow = false, UseFadeIn = false;
    float RainbowPhase = 0.0f, RainbowSaturation = 0.0f, HueShiftSpeed = 0.8f;
    float TypeWriterSpeed = 0.0f; // characters per second
    float AnimationSpeed = 0.0f;  // 1 / seconds per character
    float StartScale = 0.0f, StartPos = 0.0f, StartRot = 0.0f;
    int RotAxis = 0, PosAxis = 0;
    float Amplitude = 0.5f, Frequency = 10.0f, Phase = 2.0f;
    int Interp = 0, Ease = 0;
    // The path warp: places character i at path fraction p, false when it has no place there;
    // empty for no warp.
    std::function<bool(Engine::TextInfo& info, int character, float p)> PlaceOnPath;
    // Seconds between characters and per character; a speed of 0 (inside the sliders' ranges)
    // means no delay and an instant move rather than a division by zero.
    float PerCharTime() const { return TypeWriterSpeed > 0.0f ? 1.0f / TypeWriterSpeed : 0.0f; }
    float AnimTime() const { return AnimationSpeed > 0.0f ? 1.0f / AnimationSpeed : 0.0f; }
};

class TextAnimator {
public:
    static float EaseIn(float t) { return t * t; }
    static float EaseOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }
    static float EaseInOut(float t);
    static float BounceOut(float t);
    static float BounceTween(float t);
    // Turns p about c by `degrees` in one coordinate plane, the third coordinate unchanged.
    static glm::vec3 RotateAroundXY(glm::vec3 p, glm::vec3 c, float degrees);
    static glm::vec3 RotateAroundXZ(glm::vec3 p, glm::vec3 c, float degrees);
    static glm::vec3 RotateAroundYZ(glm::vec3 p, glm::vec3 c, float degrees);
    // The local progress of the character at source index k, 0..1.
    static float Progress(float time, int k, const TextAnimatorParam& p);

    // Animates the mesh's current layout (laid out by the caller this frame) at layer time `time`;
    // only the first sub-mesh's vertices and colours are written back. Nothing without a record
    // or a font.
    static void Update(float time, Engine::TextMesh& text, const TextAnimatorParam* param);
    static void Animate(float time, Engine::TextInfo& info, const TextAnimatorParam& p);
};

} // namespace Quorvel::Text
