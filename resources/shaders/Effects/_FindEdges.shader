// Edges by the Sobel operator on brightness: light edges on black, or with "_invert" dark edges on
// white; "_amount" mixes them with the original colour.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _amount;
uniform int _invert;
float L(vec2 o) { return qvLuma(qvSource(v_uv + o * qvTexel()).rgb); }
void main() {
    vec4 c = qvSource(v_uv);
    float gx = -L(vec2(-1, -1)) - 2.0 * L(vec2(-1, 0)) - L(vec2(-1, 1)) + L(vec2(1, -1)) + 2.0 * L(vec2(1, 0)) + L(vec2(1, 1));
    float gy = -L(vec2(-1, -1)) - 2.0 * L(vec2(0, -1)) - L(vec2(1, -1)) + L(vec2(-1, 1)) + 2.0 * L(vec2(0, 1)) + L(vec2(1, 1));
    float e = clamp(length(vec2(gx, gy)), 0.0, 1.0);
    if (_invert > 0) e = 1.0 - e;
    qv_FragColor = qvEffectOut(vec4(mix(c.rgb, vec3(e), clamp(_amount, 0.0, 1.0)), c.a), v_uv);
}
