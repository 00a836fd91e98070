// Moves every pixel by smooth value noise of "_size" (frame heights) and "_amount" render pixels,
// flowing with "_cur_time" at "_speed".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform float _size;
uniform float _speed;
uniform float _cur_time;
void main() {
    vec2 p = v_uv * vec2(qvAspect(), 1.0) / max(_size, 0.01) + _cur_time * _speed;
    vec2 off = vec2(qvFbm(p), qvFbm(p + 17.3)) - 0.5;
    qv_FragColor = qvEffectOut(qvSourceClamped(v_uv + off * 2.0 * _amount * qvTexel()), v_uv);
}
