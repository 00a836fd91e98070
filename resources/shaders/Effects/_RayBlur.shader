// A zoom blur from "_start_pos": each pixel averages "_samples" samples (2 to 64) on its way to the
// centre, "_amount" of the distance long, so light streaks outward; two samples leave one ghost of
// the picture pulled towards the centre.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform vec2 _start_pos;
uniform float _samples;
void main() {
    int n = int(clamp(_samples, 2.0, 64.0));
    float last = float(n - 1), amount = clamp(_amount, 0.0, 1.0);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 64; ++i) {
        if (i >= n) break;
        sum += qvSource(mix(v_uv, _start_pos, amount * float(i) / last));
    }
    qv_FragColor = qvEffectOut(sum / float(n), v_uv);
}
