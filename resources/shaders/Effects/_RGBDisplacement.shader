// Colour channels pushed apart along "_angle" by the picture's own luma: bright parts move red one
// way and blue the other by up to "_amount" render pixels.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform float _angle;
void main() {
    float a = radians(_angle);
    float l = qvLuma(qvSource(v_uv).rgb);
    vec2 off = vec2(cos(a), sin(a)) * qvTexel() * _amount * l;
    vec4 c = qvSource(v_uv);
    c.r = qvSourceClamped(v_uv + off).r;
    c.b = qvSourceClamped(v_uv - off).b;
    qv_FragColor = qvEffectOut(c, v_uv);
}
