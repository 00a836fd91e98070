// Displaces the picture by its own brightness: each pixel moves by "_amount" render pixels along
// "_angle", scaled by the luma around it minus one half.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform float _angle;
void main() {
    float a = radians(_angle);
    float l = qvLuma(qvSource(v_uv).rgb) - 0.5;
    qv_FragColor = qvEffectOut(qvSourceClamped(v_uv + vec2(cos(a), sin(a)) * qvTexel() * _amount * l), v_uv);
}
