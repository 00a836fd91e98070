// A turning prism: the channel copies of the split circle around the picture at "_speed" turns per
// second of "_cur_time", "_amount" render pixels out.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform float _speed;
uniform float _cur_time;
void main() {
    float a = 6.2831853 * _cur_time * _speed;
    vec2 px = qvTexel() * _amount;
    vec4 c = qvSource(v_uv);
    c.r = qvSourceClamped(v_uv + vec2(cos(a), sin(a)) * px).r;
    c.g = qvSourceClamped(v_uv + vec2(cos(a + 2.094), sin(a + 2.094)) * px).g;
    c.b = qvSourceClamped(v_uv + vec2(cos(a + 4.189), sin(a + 4.189)) * px).b;
    qv_FragColor = qvEffectOut(c, v_uv);
}
