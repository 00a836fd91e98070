// Three copies of the picture, one per channel, "_amount" render pixels apart along "_angle".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform float _angle;
void main() {
    float a = radians(_angle);
    vec2 off = vec2(cos(a), sin(a)) * qvTexel() * _amount;
    vec4 c = qvSource(v_uv);
    c.r = qvSourceClamped(v_uv - off).r;
    c.b = qvSourceClamped(v_uv + off).b;
    c.a = max(c.a, max(qvSourceClamped(v_uv - off).a, qvSourceClamped(v_uv + off).a));
    qv_FragColor = qvEffectOut(c, v_uv);
}
