// Random shift: the whole picture jumps to a random offset of up to "_amount" of its size "_rate"
// times per second, wrapping around.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform float _rate;
uniform float _cur_time;
void main() {
    float f = floor(_cur_time * max(_rate, 0.0));
    vec2 off = (vec2(qvHash(vec2(f, 5.0)), qvHash(vec2(f, 6.0))) - 0.5) * _amount;
    vec2 size = vec2(textureSize(_SourceTex, 0));
    off = floor(off * size) / size; // whole pixels: the picture moves, nothing is resampled
    qv_FragColor = qvEffectOut(qvSource(fract(v_uv + off)), v_uv);
}
