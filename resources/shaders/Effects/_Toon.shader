// Cartoon look: colours reduced to "_levels" steps per channel and dark outlines where the
// brightness changes by more than "_edge_threshold".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _levels;
uniform float _edge_threshold;
uniform vec4 _edge_color;
float L(vec2 o) { return qvLuma(qvSource(v_uv + o * qvTexel()).rgb); }
void main() {
    vec4 c = qvSource(v_uv);
    float n = max(_levels, 2.0) - 1.0;
    vec3 flat_ = floor(c.rgb * n + 0.5) / n;
    float gx = L(vec2(1, 0)) - L(vec2(-1, 0));
    float gy = L(vec2(0, 1)) - L(vec2(0, -1));
    float edge = step(max(_edge_threshold, 0.0001), length(vec2(gx, gy)));
    qv_FragColor = qvEffectOut(vec4(mix(flat_, _edge_color.rgb, edge * _edge_color.a), c.a), v_uv);
}
