// A light blur: a 5 x 5 Gaussian whose taps lie "_amount" render pixels apart (0: unchanged).
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _amount;
void main() {
    float w[3] = float[3](0.375, 0.25, 0.0625);
    vec2 step = qvTexel() * max(_amount, 0.0);
    vec4 sum = vec4(0.0);
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            sum += qvSource(v_uv + vec2(float(x), float(y)) * step) * w[x < 0 ? -x : x] * w[y < 0 ? -y : y];
    qv_FragColor = qvEffectOut(sum, v_uv);
}
