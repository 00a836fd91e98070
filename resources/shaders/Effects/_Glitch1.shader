// Digital glitch: horizontal bands of random height jump sideways by up to "_amount" of the width,
// chosen anew "_rate" times per second, with the red channel split off.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform float _rate;
uniform float _cur_time;
void main() {
    float f = floor(_cur_time * max(_rate, 0.0));
    float band = floor(v_uv.y * (8.0 + 24.0 * qvHash(vec2(f, 3.0))));
    float r = qvHash(vec2(band, f));
    float shift = r > 0.7 ? (qvHash(vec2(band, f + 1.0)) - 0.5) * _amount : 0.0;
    vec4 c = qvSourceClamped(v_uv + vec2(shift, 0.0));
    c.r = qvSourceClamped(v_uv + vec2(shift * 1.5, 0.0)).r;
    qv_FragColor = qvEffectOut(c, v_uv);
}
