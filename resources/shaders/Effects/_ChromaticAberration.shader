// Splits the colour channels: red moved by "_amount" (frame heights) along "_angle" (degrees), blue
// the opposite way, green in place.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _amount;
uniform float _angle;
void main() {
    float a = radians(_angle);
    vec2 o = vec2(cos(a) / qvAspect(), sin(a)) * _amount;
    vec4 r = qvSourceClamped(v_uv + o);
    vec4 g = qvSource(v_uv);
    vec4 b = qvSourceClamped(v_uv - o);
    qv_FragColor = qvEffectOut(vec4(r.r, g.g, b.b, max(max(r.a, g.a), b.a)), v_uv);
}
