// Barrel (positive "_amount") or pincushion (negative) distortion around "_center".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform vec2 _center;
void main() {
    vec2 s = vec2(qvAspect(), 1.0);
    vec2 d = (v_uv - _center) * s;
    float r2 = dot(d, d);
    vec2 uv = _center + d * (1.0 + _amount * r2) / s;
    qv_FragColor = qvEffectOut(qvSourceClamped(uv), v_uv);
}
