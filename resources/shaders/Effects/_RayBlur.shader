// A zoom blur from "_center": each pixel averages 24 samples on its way to the centre, "_amount" of
// the distance long, so light streaks outward.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform vec2 _center;
void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 24; ++i) sum += qvSource(mix(v_uv, _center, clamp(_amount, 0.0, 1.0) * float(i) / 23.0));
    qv_FragColor = qvEffectOut(sum / 24.0, v_uv);
}
