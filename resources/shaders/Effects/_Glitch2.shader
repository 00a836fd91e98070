// Broken-signal glitch: the picture shakes sideways each frame by up to "_amount" of the width and
// some rows show noise, "_rate" times per second.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform float _rate;
uniform float _cur_time;
void main() {
    float f = floor(_cur_time * max(_rate, 0.0));
    float shake = (qvHash(vec2(f, 9.0)) - 0.5) * _amount * 0.3;
    float row = floor(v_uv.y * qvRenderSize().y / 3.0);
    vec4 c = qvSourceClamped(v_uv + vec2(shake, 0.0));
    if (qvHash(vec2(row, f)) > 1.0 - 0.15 * _amount) c.rgb = vec3(qvHash(v_uv * 911.0 + f));
    qv_FragColor = qvEffectOut(c, v_uv);
}
