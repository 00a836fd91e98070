// Line glitch: thin scan lines ("_amount" of them) tear sideways by up to "_length" of the width,
// "_rate" times per second.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform float _length;
uniform float _rate;
uniform float _cur_time;
void main() {
    float f = floor(_cur_time * max(_rate, 0.0));
    float line = floor(v_uv.y * qvRenderSize().y / 2.0);
    float r = qvHash(vec2(line, f));
    float shift = r < clamp(_amount, 0.0, 1.0) * 0.2 ? (qvHash(vec2(line, f + 7.0)) - 0.5) * _length : 0.0;
    qv_FragColor = qvEffectOut(qvSourceClamped(v_uv + vec2(shift, 0.0)), v_uv);
}
