// Line glitch: the picture is cut into horizontal bands, "_width" from 2 render pixels (0) to a
// tenth of the height (1); "_amount" decides how many tear sideways, each by up to "_offset" of
// the width, and the bands pick new tears "_speed" times per second.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform float _width;
uniform float _offset;
uniform float _speed;
uniform float _cur_time;
void main() {
    float f = floor(_cur_time * max(_speed, 0.0));
    float band = mix(2.0, 0.1 * qvRenderSize().y, clamp(_width, 0.0, 1.0));
    float line = floor(v_uv.y * qvRenderSize().y / max(band, 1.0));
    float r = qvHash(vec2(line, f));
    float shift = r < clamp(_amount, 0.0, 1.0) * 0.2 ? (qvHash(vec2(line, f + 7.0)) - 0.5) * _offset : 0.0;
    qv_FragColor = qvEffectOut(qvSourceClamped(v_uv + vec2(shift, 0.0)), v_uv);
}
