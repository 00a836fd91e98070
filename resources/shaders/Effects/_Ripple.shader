// A water ripple. The wave front leaves the centre "_Drop1".xy (x already times the aspect) at
// "_speed" picture heights per second of "_cur_time"; behind it the profile "_GradTex" (alpha,
// 0.5 = flat) across "_ring_width" gives the surface height. The height's slope displaces the
// picture radially by "_Params2".z (strength) and lights the crests with "_Reflection" by
// "_Params2".w (intensity); the wave fades as it travels. With "_repeat" > 0 a new front starts
// every "_ring_width" / "_speed" seconds.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform sampler2D _GradTex;
uniform vec4 _Drop1;
uniform vec4 _Reflection;
uniform vec4 _Params1;
uniform vec4 _Params2;
uniform float _cur_time;
uniform float _speed;
uniform float _ring_width;
uniform float _repeat;

float qvWaveHeight(float d, float front, float width) {
    float u = (front - d) / width; // 0 at the front, 1 a ring width behind it
    if (u < 0.0 || u > 1.0) return 0.0;
    return (texture(_GradTex, vec2(u, 0.5)).a - 0.5) * 2.0;
}

void main() {
    float aspect = _Params1.x;
    vec2 p = vec2(v_uv.x * aspect, v_uv.y);
    vec2 toP = p - _Drop1.xy;
    float d = length(toP);
    float width = max(_ring_width, 1e-3);
    float travelled = max(_cur_time, 0.0) * max(_speed, 0.0);
    float life = 1.5; // picture heights a front travels before it is gone
    float h = 0.0, slope = 0.0;
    float fronts = _repeat > 0.0 ? 4.0 : 1.0;
    for (int k = 0; k < 4; ++k) {
        if (float(k) >= fronts) break;
        float front = _repeat > 0.0 ? mod(travelled, width) + float(k) * width : travelled;
        float fade = clamp(1.0 - front / life, 0.0, 1.0);
        float eps = 1.0 / 512.0;
        h += qvWaveHeight(d, front, width) * fade;
        slope += (qvWaveHeight(d + eps, front, width) - qvWaveHeight(d - eps, front, width)) / (2.0 * eps) * fade;
    }
    vec2 dir = d > 1e-5 ? toP / d : vec2(0.0);
    vec2 offset = dir * slope * _Params2.z * 0.004;
    vec2 uv = v_uv + vec2(offset.x / aspect, offset.y);
    vec4 c = qvSource(clamp(uv, 0.0, 1.0));
    c.rgb += _Reflection.rgb * _Reflection.a * max(h, 0.0) * _Params2.w;
    qv_FragColor = qvEffectOut(clamp(c, 0.0, 1.0), v_uv);
}
