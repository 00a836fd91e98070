// Light trail. Pass 0 advances the state: the previous light "_prev_buffer" faded by "_fade",
// plus (unless "_disable" > 0) a soft line of width "_radius" along the path from "_evolution" to
// "_next_evolution" (fractions of the whole path, evenly split between its Bezier segments).
// Pass 1 adds the light, tinted "_color" and scaled by "_intensity", to the layer.
#common
#include "Effects/EffectCommon.glsl"
uniform sampler2D _prev_buffer;
#include "Effects/TrailPath.glsl"
uniform sampler2D _light_map;
uniform float _radius;
uniform float _fade;
uniform int _disable;
uniform vec4 _color;
uniform float _intensity;
#pass 0 advance
#fragment
void main() {
    vec4 prev = texture(_prev_buffer, v_uv);
    float light = prev.r * clamp(_fade, 0.0, 1.0);
    if (_disable <= 0 && _path_seg_count > 0) {
        float r = max(_radius, 1e-4);
        light = max(light, exp(-qvTrailDistance2(v_uv) / (r * r)));
    }
    qv_FragColor = vec4(light, light, light, 1.0);
}
#pass 1 out
#fragment
void main() {
    vec4 src = qvSource(v_uv);
    vec3 glow = texture(_light_map, v_uv).r * _color.rgb * max(_intensity, 0.0);
    vec3 pre = src.rgb * src.a + glow;
    float a = clamp(max(src.a, max(max(pre.r, pre.g), pre.b)), 0.0, 1.0);
    qv_FragColor = qvEffectOut(a > 0.0 ? vec4(clamp(pre / a, 0.0, 1.0), a) : vec4(0.0), v_uv);
}
