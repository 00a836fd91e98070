// Spot blur: sharp inside a spot of "_radius" frame heights around "_center", blurred more with
// the distance beyond it (up to "_amount" render pixels). Each of the three passes blurs the
// previous stage "_blur_source" by a third of the local amount along its own axis (0 across,
// 1 up, 2 both diagonals), so the chain builds a soft round blur.
#common
#include "Effects/EffectCommon.glsl"
uniform sampler2D _blur_source;
uniform vec2 _center;
uniform float _radius;
uniform float _amount;
vec4 qvSpotStep(vec2 dir) {
    float d = length((v_uv - _center) * vec2(qvAspect(), 1.0));
    float k = smoothstep(_radius, _radius + 0.25, d) * max(_amount, 0.0) / 3.0;
    vec2 step = normalize(dir) * qvTexel() * k / 8.0;
    vec4 sum = vec4(0.0);
    for (int i = -8; i <= 8; ++i) sum += texture(_blur_source, clamp(v_uv + step * float(i), 0.0, 1.0));
    return sum / 17.0;
}
#pass 0 across
#fragment
void main() { qv_FragColor = qvSpotStep(vec2(1.0, 0.0)); }
#pass 1 up
#fragment
void main() { qv_FragColor = qvSpotStep(vec2(0.0, 1.0)); }
#pass 2 diagonals
#fragment
void main() { qv_FragColor = qvEffectOut(0.5 * (qvSpotStep(vec2(1.0, 1.0)) + qvSpotStep(vec2(1.0, -1.0))), v_uv); }
