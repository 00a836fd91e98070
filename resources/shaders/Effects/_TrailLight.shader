// Light trail. Pass 0 advances the state: the previous light "_prev_buffer" faded by "_fade",
// plus (unless "_disable" > 0) a soft line of width "_radius" along the path from "_evolution" to
// "_next_evolution" (fractions of the whole path, evenly split between its Bezier segments).
// Pass 1 adds the light, tinted "_color" and scaled by "_intensity", to the layer.
#common
#include "Effects/EffectCommon.glsl"
uniform sampler2D _prev_buffer;
uniform sampler2D _light_map;
uniform int _path_seg_count;
uniform vec4 _path_p0s[100];
uniform vec4 _path_p1s[100];
uniform vec4 _viewport_ratio;
uniform vec4 _shape_center;
uniform float _shape_rotation;
uniform float _shape_scale;
uniform float _evolution;
uniform float _next_evolution;
uniform float _radius;
uniform float _fade;
uniform int _disable;
uniform vec4 _color;
uniform float _intensity;

// The point at fraction u of the path, in picture uv.
vec2 qvTrailPoint(float u) {
    float n = float(max(_path_seg_count, 1));
    float x = clamp(u, 0.0, 1.0) * n;
    int i = int(min(floor(x), n - 1.0));
    float t = x - float(i);
    vec2 a = _path_p0s[i].xy, b = _path_p0s[i].zw, c = _path_p1s[i].zw, d = _path_p1s[i].xy;
    float s = 1.0 - t;
    vec2 p = s * s * s * a + 3.0 * s * s * t * b + 3.0 * s * t * t * c + t * t * t * d;
    float r = radians(_shape_rotation);
    p = mat2(cos(r), sin(r), -sin(r), cos(r)) * p * _shape_scale;
    return _shape_center.xy + vec2(p.x, p.y / max(_viewport_ratio.y, 1e-4));
}
#pass 0 advance
#fragment
void main() {
    vec4 prev = texture(_prev_buffer, v_uv);
    float light = prev.r * clamp(_fade, 0.0, 1.0);
    if (_disable <= 0 && _path_seg_count > 0) {
        float ratio = max(_viewport_ratio.y, 1e-4);
        float best = 1e9;
        for (int k = 0; k <= 12; ++k) {
            vec2 p = qvTrailPoint(mix(_evolution, _next_evolution, float(k) / 12.0));
            vec2 d = (v_uv - p) * vec2(1.0, ratio);
            best = min(best, dot(d, d));
        }
        float r = max(_radius, 1e-4);
        light = max(light, exp(-best / (r * r)));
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
