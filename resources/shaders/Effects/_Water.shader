// Under water: the picture wobbles with waves of "_amount" render pixels and "_size" frame heights,
// tinted by "_color".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform float _size;
uniform vec4 _color;
uniform float _cur_time;
void main() {
    vec2 p = v_uv * vec2(qvAspect(), 1.0) / max(_size, 0.01);
    vec2 off = vec2(sin(p.y * 6.2831 + _cur_time * 2.0), cos(p.x * 6.2831 + _cur_time * 1.6)) + vec2(qvFbm(p + _cur_time * 0.3), qvFbm(p - _cur_time * 0.3)) - 0.5;
    vec4 c = qvSourceClamped(v_uv + off * _amount * qvTexel());
    c.rgb = mix(c.rgb, c.rgb * _color.rgb, _color.a * 0.6);
    qv_FragColor = qvEffectOut(c, v_uv);
}
