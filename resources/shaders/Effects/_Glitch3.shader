// Channel-shift glitch: at random moments ("_rate" per second) the red and blue channels jump apart
// by up to "_amount" of the width.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform float _rate;
uniform float _cur_time;
void main() {
    float f = floor(_cur_time * max(_rate, 0.0));
    float on = step(0.5, qvHash(vec2(f, 1.0)));
    float d = on * (qvHash(vec2(f, 2.0)) - 0.5) * _amount;
    vec4 c = qvSource(v_uv);
    c.r = qvSourceClamped(v_uv + vec2(d, 0.0)).r;
    c.b = qvSourceClamped(v_uv - vec2(d, 0.0)).b;
    qv_FragColor = qvEffectOut(c, v_uv);
}
