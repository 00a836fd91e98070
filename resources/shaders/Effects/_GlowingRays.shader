// Glowing rays: soft beams of "_color" shining out from "_center", "_count" of them, fading with
// distance and shimmering with "_cur_time".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform vec2 _center;
uniform float _count;
uniform vec4 _color;
uniform float _cur_time;
void main() {
    vec2 d = (v_uv - _center) * vec2(qvAspect(), 1.0);
    float a = atan(d.y, d.x) / 6.2831853;
    float n = max(floor(_count), 2.0);
    float beam = pow(0.5 + 0.5 * cos(a * n * 6.2831853 + sin(_cur_time + a * 20.0)), 4.0);
    float glow = beam * exp(-length(d) * 2.0) + exp(-length(d) * 8.0);
    qv_FragColor = qvEffectOut(qvOver(vec4(_color.rgb, clamp(glow, 0.0, 1.0) * _color.a), qvSource(v_uv)), v_uv);
}
