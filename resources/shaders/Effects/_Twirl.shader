// Turns the picture around "_center" by up to "_angle" degrees, most at the centre and not at all
// beyond "_radius" (in frame heights).
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _angle;
uniform float _radius;
uniform vec2 _center;
void main() {
    vec2 scale = vec2(qvAspect(), 1.0);
    vec2 d = (v_uv - _center) * scale;
    float r = length(d) / max(_radius, 0.0001);
    vec2 uv = v_uv;
    if (r < 1.0) {
        float a = radians(_angle) * (1.0 - r) * (1.0 - r);
        float s = sin(a), c = cos(a);
        uv = _center + vec2(c * d.x - s * d.y, s * d.x + c * d.y) / scale;
    }
    qv_FragColor = qvEffectOut(qvSourceClamped(uv), v_uv);
}
