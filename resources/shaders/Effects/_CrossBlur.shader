// A cross-shaped blur: the mean of 16 samples along each axis over "_length" render pixels, the
// horizontal arm weighted by "_balance".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _length;
uniform float _balance;
void main() {
    vec2 px = qvTexel() * max(_length, 0.0);
    vec4 h = vec4(0.0), v = vec4(0.0);
    for (int i = 0; i < 16; ++i) {
        float t = float(i) / 15.0 - 0.5;
        h += qvSourceClamped(v_uv + vec2(px.x * t, 0.0));
        v += qvSourceClamped(v_uv + vec2(0.0, px.y * t));
    }
    float b = clamp(_balance, 0.0, 1.0);
    qv_FragColor = qvEffectOut((h * b + v * (1.0 - b)) / 16.0, v_uv);
}
