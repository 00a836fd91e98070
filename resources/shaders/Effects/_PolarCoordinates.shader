// "_type" 0: rectangular to polar (the picture's rows wrap around the centre, its top at the rim);
// 1: polar to rectangular (the inverse). "_amount" mixes the mapping with the plain coordinates.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform int _type;
uniform float _amount;
const float QV_TAU = 6.28318530718;
void main() {
    vec2 uv;
    if (_type == 0) {
        vec2 d = v_uv - 0.5;
        float angle = atan(d.x, -d.y) / QV_TAU + 0.5; // 0..1 clockwise from the bottom
        float radius = length(d) * 2.0;              // 1 at the middle of each side
        uv = vec2(angle, radius);
    } else {
        float angle = (v_uv.x - 0.5) * QV_TAU;
        float radius = v_uv.y * 0.5;
        uv = vec2(0.5 + sin(angle) * radius, 0.5 - cos(angle) * radius);
    }
    uv = mix(v_uv, uv, clamp(_amount, 0.0, 1.0));
    qv_FragColor = qvEffectOut(qvSourceClamped(uv), v_uv);
}
