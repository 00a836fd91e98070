// Twists the picture around "_center": each ring turned by "_angle" degrees times its distance in
// frame heights, so the outside turns most.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _angle;
uniform vec2 _center;
void main() {
    vec2 s = vec2(qvAspect(), 1.0);
    vec2 d = (v_uv - _center) * s;
    float a = radians(_angle) * length(d);
    vec2 r = vec2(cos(a) * d.x - sin(a) * d.y, sin(a) * d.x + cos(a) * d.y);
    qv_FragColor = qvEffectOut(qvSourceClamped(_center + r / s), v_uv);
}
