// The path of the trails as Bezier segments ("_path_p0s": start and first control, "_path_p1s":
// end and second control) placed by "_shape_center", "_shape_rotation" and "_shape_scale".
uniform int _path_seg_count;
uniform vec4 _path_p0s[100];
uniform vec4 _path_p1s[100];
uniform vec4 _viewport_ratio;
uniform vec4 _shape_center;
uniform float _shape_rotation;
uniform float _shape_scale;
uniform float _evolution;
uniform float _next_evolution;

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

// The squared distance (aspect-corrected) from uv to the stretch from "_evolution" to "_next_evolution".
float qvTrailDistance2(vec2 uv) {
    float ratio = max(_viewport_ratio.y, 1e-4);
    float best = 1e9;
    for (int k = 0; k <= 12; ++k) {
        vec2 d = (uv - qvTrailPoint(mix(_evolution, _next_evolution, float(k) / 12.0))) * vec2(1.0, ratio);
        best = min(best, dot(d, d));
    }
    return best;
}
