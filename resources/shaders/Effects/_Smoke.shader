// Smoke: layered value noise drifting up with "_cur_time" at "_speed", "_scale" frame heights per
// puff, in "_color" over the layer by "_density".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _speed;
uniform float _scale;
uniform float _density;
uniform vec4 _color;
uniform float _cur_time;
void main() {
    vec2 p = v_uv * vec2(qvAspect(), 1.0) / max(_scale, 0.01) - vec2(0.0, _cur_time * _speed);
    float n = qvFbm(p + qvFbm(p * 0.5 + _cur_time * 0.1));
    float a = clamp((n - 0.35) * 2.0 * _density, 0.0, 1.0);
    qv_FragColor = qvEffectOut(qvOver(vec4(_color.rgb, a * _color.a), qvSource(v_uv)), v_uv);
}
