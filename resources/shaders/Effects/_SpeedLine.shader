// Manga speed lines: "_count" thin wedges of "_color" converging on "_center", leaving a clear
// circle of "_inner" frame heights, flickering with "_cur_time".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform vec2 _center;
uniform float _count;
uniform float _inner;
uniform vec4 _color;
uniform float _cur_time;
void main() {
    vec2 d = (v_uv - _center) * vec2(qvAspect(), 1.0);
    float a = atan(d.y, d.x) / 6.2831853 + 0.5;
    float n = max(floor(_count), 4.0);
    float k = floor(a * n);
    float w = qvHash(vec2(k, floor(_cur_time * 12.0))) * 0.6;
    float line = step(abs(fract(a * n) - 0.5), w * 0.5) * smoothstep(_inner, _inner + 0.2, length(d));
    qv_FragColor = qvEffectOut(qvOver(vec4(_color.rgb, _color.a * line), qvSource(v_uv)), v_uv);
}
