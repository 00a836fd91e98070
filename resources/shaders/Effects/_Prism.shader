// A prism split: red and blue scaled away from "_center" by "_amount" in opposite directions,
// growing towards the edges.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform vec2 _center;
void main() {
    vec2 d = v_uv - _center;
    float k = _amount * 0.05;
    vec4 c = qvSource(v_uv);
    c.r = qvSourceClamped(_center + d * (1.0 + k)).r;
    c.b = qvSourceClamped(_center + d * (1.0 - k)).b;
    qv_FragColor = qvEffectOut(c, v_uv);
}
