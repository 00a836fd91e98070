// A path uploaded as cubic Bezier segments ("_path_p0s": start and first control, "_path_p1s":
// end and second control, "_path_seg_count" of them, at most 99), in the path's own units (one
// across the picture's width, y up) from its origin "_shape_center" (an offset from the picture's
// centre), turned by "_shape_rotation" degrees and scaled by "_shape_scale".
uniform int _path_seg_count;
uniform vec4 _path_p0s[100];
uniform vec4 _path_p1s[100];
uniform vec4 _viewport_ratio;
uniform vec4 _shape_center;
uniform float _shape_rotation;
uniform float _shape_scale;

vec2 PathBezier(int i, float t) {
    vec2 a = _path_p0s[i].xy, b = _path_p0s[i].zw, c = _path_p1s[i].zw, d = _path_p1s[i].xy;
    float s = 1.0 - t;
    return s * s * s * a + 3.0 * s * s * t * b + 3.0 * s * t * t * c + t * t * t * d;
}

vec2 PathBezierDerivative(int i, float t) {
    vec2 a = _path_p0s[i].xy, b = _path_p0s[i].zw, c = _path_p1s[i].zw, d = _path_p1s[i].xy;
    float s = 1.0 - t;
    return 3.0 * s * s * (b - a) + 6.0 * s * t * (c - b) + 3.0 * t * t * (d - c);
}

// Picture uv to path space and back.
vec2 PathFromUV(vec2 uv) {
    float ratio = max(_viewport_ratio.y, 1e-4);
    vec2 q = vec2(uv.x - 0.5 - _shape_center.x, (uv.y - 0.5 - _shape_center.y) * ratio);
    float r = -radians(_shape_rotation);
    return mat2(cos(r), sin(r), -sin(r), cos(r)) * q / max(_shape_scale, 1e-4);
}
vec2 PathToUV(vec2 p) {
    float ratio = max(_viewport_ratio.y, 1e-4);
    float r = radians(_shape_rotation);
    vec2 q = mat2(cos(r), sin(r), -sin(r), cos(r)) * p * _shape_scale;
    return vec2(q.x + 0.5 + _shape_center.x, q.y / ratio + 0.5 + _shape_center.y);
}

// The nearest point of the path to p among the stretches between fractions lo and hi of its
// segments, each segment sampled in `steps` straight pieces: .x its distance (1e9 when none),
// .y the fraction at it; `nearest` and the curve's own `tangent` (unit) there; `crossings` the number of sampled
// pieces a ray from p towards +x crosses (odd: p lies inside a closed path).
vec2 PathNearest(vec2 p, float lo, float hi, int steps, out vec2 nearest, out vec2 tangent, out int crossings) {
    int n = min(_path_seg_count, 99);
    vec2 best = vec2(1e9, 0.0);
    nearest = p;
    tangent = vec2(1.0, 0.0);
    crossings = 0;
    for (int i = 0; i < 99; ++i) {
        if (i >= n) break;
        vec2 prev = PathBezier(i, 0.0);
        for (int k = 1; k <= steps; ++k) {
            vec2 next = PathBezier(i, float(k) / float(steps));
            vec2 e = next - prev;
            if ((prev.y > p.y) != (next.y > p.y) && p.x < prev.x + (p.y - prev.y) * e.x / (e.y == 0.0 ? 1e-9 : e.y))
                ++crossings;
            float h = clamp(dot(p - prev, e) / max(dot(e, e), 1e-12), 0.0, 1.0);
            float u = (float(i) + (float(k - 1) + h) / float(steps)) / float(max(n, 1));
            float d = length(p - prev - e * h);
            if (u >= lo && u <= hi && d < best.x) {
                best = vec2(d, u);
                nearest = prev + e * h;
                vec2 dt = PathBezierDerivative(i, (float(k - 1) + h) / float(steps));
                tangent = length(dt) > 1e-9 ? normalize(dt) : (length(e) > 0.0 ? normalize(e) : tangent);
            }
            prev = next;
        }
    }
    return best;
}
