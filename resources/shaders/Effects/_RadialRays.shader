// Sunburst: "_count" alternating rays of "_color1" and "_color2" around "_center", turning with
// "_cur_time" at "_speed".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform vec2 _center;
uniform float _count;
uniform float _speed;
uniform vec4 _color1;
uniform vec4 _color2;
uniform float _cur_time;
void main() {
    vec2 d = (v_uv - _center) * vec2(qvAspect(), 1.0);
    float a = atan(d.y, d.x) / 6.2831853 + _cur_time * _speed * 0.1;
    float ray = step(0.5, fract(a * max(floor(_count), 2.0)));
    vec4 c = mix(_color1, _color2, ray);
    qv_FragColor = qvEffectOut(qvOver(c, qvSource(v_uv)), v_uv);
}
