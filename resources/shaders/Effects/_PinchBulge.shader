// Inside "_radius" (frame heights) of "_center": "_amount" above 0 swells the picture, below 0 pinches it.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _amount;
uniform float _radius;
uniform vec2 _center;
void main() {
    vec2 scale = vec2(qvAspect(), 1.0);
    vec2 d = (v_uv - _center) * scale;
    float radius = max(_radius, 0.0001);
    float r = length(d) / radius;
    vec2 uv = v_uv;
    if (r < 1.0 && r > 0.0) {
        float k = pow(r, exp2(clamp(_amount, -1.0, 1.0))) / r;
        uv = _center + d * k / scale;
    }
    qv_FragColor = qvEffectOut(qvSourceClamped(uv), v_uv);
}
