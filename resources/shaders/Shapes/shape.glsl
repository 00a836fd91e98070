// The analytic shapes of the shape layer and the masks, one full-screen pass. Coordinates: the
// pixel relative to the canvas centre minus "_shape_center", scaled by "_viewport_ratio" (a unit
// vector along the canvas's width and height, so both axes share one unit) and turned back by
// "_shape_rotation". Sizes are fractions of the canvas's shorter side. Every distance is signed
// (negative inside); the edge is smoothed over one pixel, or over "_shape_blur" when wider.
// Output: "_fill_color" with the coverage as alpha (straight alpha), inverted by "_shape_invert".
// Type 5 passes "_paint_tex" through (its alpha inverted by "_shape_invert"). Type 99, the colour
// key of inner masks, covers the pixels of "_source_color_tex" whose hue, saturation and value lie
// within x +- y of "_h_range", "_s_range" and "_l_range", softened over z (hue wraps around).
// Tracked masks ("_do_motion_warp" 1) sample where the inverse tracked motion "_warp_params" (a
// 2 x 3 map of tracking-frame pixels about the frame centre, "_asset_size" pixels, "_norm_size"
// the frame's share of the canvas, "_asset_rotation" degrees) carries the pixel.
#pass 0 shape
#fragment
uniform int _shape_type;
uniform int _shape_invert;
uniform mat4 _shape_trans_mat;
uniform vec4 _viewport_ratio;
uniform vec4 _resolution;
uniform vec4 _shape_center;
uniform float _shape_rotation;
uniform float _shape_scale;
uniform float _shape_blur;
uniform float _shape_width;
uniform float _shape_height;
uniform float _rectangle_roundness;
uniform vec4 _ellipse_arc_angles;
uniform vec4 _ellipse_inner_cutout;
uniform int _shape_poly_point_count;
uniform vec4 _shape_poly_points[20];
uniform float _radius;
uniform float _inner_radius;
uniform int _sides;
uniform float _shape_inner_size;
uniform vec4 _shape_inner_color;
uniform vec4 _fill_color;
uniform int _s_enable_distortion;
uniform int _s_distortion_type;
uniform float _s_noise_evolution;
uniform float _s_noise_strength;
uniform vec4 _s_noise_scale;
uniform float _s_noise_complexity;
uniform sampler2D _paint_tex;
uniform int _do_motion_warp;
uniform sampler2D _source_color_tex;
uniform vec4 _h_range;
uniform vec4 _s_range;
uniform vec4 _l_range;

const float PI = 3.14159265;
const float TAU = 6.28318531;
const float FAR = 1.0e4;

// ---------------------------------------------------------------------------------------- noise

uvec2 qvPcg2d(uvec2 v) {
    v = v * 1664525u + 1013904223u;
    v.x += v.y * 1664525u;
    v.y += v.x * 1664525u;
    v = v ^ (v >> 16u);
    v.x += v.y * 1664525u;
    v.y += v.x * 1664525u;
    v = v ^ (v >> 16u);
    return v;
}

// Two uniform values in 0..1 per lattice cell.
vec2 qvHash2(vec2 cell) {
    uvec2 u = uvec2(ivec2(cell) + ivec2(65536));
    return vec2(qvPcg2d(u)) * (1.0 / 4294967295.0);
}

// Smooth value noise, two channels in -1..1.
vec2 qvNoise2(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    vec2 a = qvHash2(i);
    vec2 b = qvHash2(i + vec2(1.0, 0.0));
    vec2 c = qvHash2(i + vec2(0.0, 1.0));
    vec2 d = qvHash2(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y) * 2.0 - 1.0;
}

int qvOctaves() { return clamp(int(ceil(_s_noise_complexity)), 1, 5); }

vec2 qvFbm(vec2 p, int octaves) {
    vec2 sum = vec2(0.0);
    float amp = 0.5;
    float norm = 0.0;
    for (int i = 0; i < 5; ++i) {
        if (i >= octaves) break;
        sum += amp * qvNoise2(p);
        norm += amp;
        p = p * 2.03 + vec2(17.1, 9.7);
        amp *= 0.5;
    }
    return sum / max(norm, 1e-4);
}

// Offset to the nearest cell point of a jittered grid (length 0..~1.4).
vec2 qvVoronoi(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 best = vec2(0.0);
    float bestD = 1e9;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            vec2 g = vec2(float(x), float(y));
            vec2 o = 0.5 + 0.5 * sin(_s_noise_evolution * 2.0 + TAU * qvHash2(i + g));
            vec2 r = g + o - f;
            float d = dot(r, r);
            if (d < bestD) {
                bestD = d;
                best = r;
            }
        }
    return best;
}

// The warp of type 0 Cloud, 1 Liquid, 2 Fire, 3 Voronoi, 4 Vine, 5 Line: an offset in -1..1 units.
vec2 qvDistortion(vec2 p) {
    int oct = qvOctaves();
    float e = _s_noise_evolution;
    if (_s_distortion_type == 0) return qvFbm(p + vec2(e * 1.7, e * 1.3), oct);
    if (_s_distortion_type == 1) {
        vec2 w = qvFbm(p + vec2(e, -e * 0.7), oct);
        return qvFbm(p + 2.0 * w + vec2(-e * 0.4, e * 0.9), oct);
    }
    if (_s_distortion_type == 2) {
        vec2 n = qvFbm(p * vec2(1.0, 0.6) - vec2(0.0, e * 2.0), oct);
        return vec2(n.x * 0.35, -abs(n.y) * 1.5 + 0.35);
    }
    if (_s_distortion_type == 3) return qvVoronoi(p);
    if (_s_distortion_type == 4) {
        vec2 n = qvFbm(p * 0.5 + vec2(e * 0.3), oct);
        return vec2(sin(p.y * 3.0 + n.x * 4.0 + e), cos(p.x * 3.0 + n.y * 4.0 - e));
    }
    return vec2(qvFbm(vec2(p.y * 4.0 + e * 3.0, e * 0.5), oct).x, 0.0);
}

// ------------------------------------------------------------------------------ distance fields

vec2 qvRotate(vec2 v, float a) {
    float c = cos(a), s = sin(a);
    return vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

float qvEllipse(vec2 p, vec2 ab) {
    ab = max(ab, vec2(1e-5));
    float k0 = length(p / ab);
    float k1 = length(p / (ab * ab));
    return k1 > 1e-9 ? k0 * (k0 - 1.0) / k1 : -min(ab.x, ab.y);
}

// Distance to the ray from the origin at angle a.
float qvRay(vec2 p, float a) {
    vec2 u = vec2(cos(a), sin(a));
    return dot(p, u) > 0.0 ? abs(u.x * p.y - u.y * p.x) : length(p);
}

bool qvInArc(float ang, float a0, float a1) {
    float span = mod(a1 - a0, TAU);
    if (a1 - a0 >= TAU) return true;
    return mod(ang - a0, TAU) <= span;
}

float qvEllipseShape(vec2 p, float unit) {
    vec2 ab = 0.5 * vec2(_shape_width, _shape_height) * unit;
    float d = qvEllipse(p, ab);
    if (_ellipse_inner_cutout.x > 0.0 && _ellipse_inner_cutout.y > 0.0)
        d = max(d, -qvEllipse(p, ab * _ellipse_inner_cutout.xy));
    if (_ellipse_arc_angles.z > 0.5) {
        float ang = mod(atan(p.y, p.x) + TAU, TAU);
        float edge = min(qvRay(p, _ellipse_arc_angles.x), qvRay(p, _ellipse_arc_angles.y));
        d = qvInArc(ang, _ellipse_arc_angles.x, _ellipse_arc_angles.y) ? max(d, -edge) : max(d, edge);
    }
    return d;
}

float qvRectangle(vec2 p, float unit) {
    vec2 h = 0.5 * vec2(_shape_width, _shape_height) * unit;
    float rc = clamp(_rectangle_roundness, 0.0, 0.5) * 2.0 * min(h.x, h.y);
    vec2 q = abs(p) - h + rc;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - rc;
}

// Even-odd polygon from the edge list (each edge: start xy, end zw).
float qvPolygon(vec2 p) {
    int n = clamp(_shape_poly_point_count, 0, 20);
    if (n < 3) return FAR;
    float d = FAR * FAR;
    float s = 1.0;
    for (int i = 0; i < 20; ++i) {
        if (i >= n) break;
        vec2 a = _shape_poly_points[i].xy;
        vec2 b = _shape_poly_points[i].zw;
        vec2 e = b - a;
        vec2 w = p - a;
        vec2 q = w - e * clamp(dot(w, e) / max(dot(e, e), 1e-12), 0.0, 1.0);
        d = min(d, dot(q, q));
        bool c0 = p.y >= a.y, c1 = p.y < b.y, c2 = e.x * w.y > e.y * w.x;
        if ((c0 && c1 && c2) || (!c0 && !c1 && !c2)) s = -s;
    }
    return s * sqrt(d);
}

float qvStar(vec2 p, float unit) {
    float R = 0.5 * max(_radius, 0.0) * unit;
    float Ri = R * clamp(_inner_radius, 0.0, 1.0);
    float sector = TAU / float(clamp(_sides, 3, 64));
    float a = atan(p.x, p.y);
    a = mod(a + sector * 0.5, sector) - sector * 0.5;
    vec2 q = length(p) * vec2(sin(abs(a)), cos(a));
    vec2 A = vec2(0.0, R);
    vec2 B = Ri * vec2(sin(sector * 0.5), cos(sector * 0.5));
    vec2 e = B - A;
    vec2 w = q - A;
    float dist = length(w - e * clamp(dot(w, e) / max(dot(e, e), 1e-12), 0.0, 1.0));
    return (e.x * w.y - e.y * w.x) < 0.0 ? -dist : dist;
}

float qvDot2(vec2 v) { return dot(v, v); }

float qvHeart(vec2 p, float unit) {
    float S = max(_radius, 1e-5) * unit / 1.1; // the unit heart is 1.1 high
    float stretch = 0.5 + clamp(_inner_radius, 0.0, 1.0);
    vec2 q = vec2(abs(p.x), p.y / stretch) / S + vec2(0.0, 0.55);
    float d;
    if (q.y + q.x > 1.0) d = sqrt(qvDot2(q - vec2(0.25, 0.75))) - sqrt(2.0) / 4.0;
    else d = sqrt(min(qvDot2(q - vec2(0.0, 1.0)), qvDot2(q - 0.5 * max(q.x + q.y, 0.0)))) * sign(q.x - q.y);
    return d * S * min(stretch, 1.0);
}

// ------------------------------------------------------------------------------------ colour key

#include "Shapes/color_key.glsl"

// ------------------------------------------------------------------------------ tracked motion

#include "Include/MotionWarp.glsl"

// ----------------------------------------------------------------------------------------- main

void main() {
    vec2 uv = (_shape_trans_mat * vec4(v_uv, 0.0, 1.0)).xy;
    if (_do_motion_warp == 1) uv = qvMotionWarp(uv);
    if (_shape_type == 99) {
        vec3 hsv = qvRgbToHsv(clamp(texture(_source_color_tex, uv).rgb, 0.0, 1.0));
        float k = qvInRange(hsv.x, _h_range, true) * qvInRange(hsv.y, _s_range, false) * qvInRange(hsv.z, _l_range, false);
        if (_shape_invert == 1) k = 1.0 - k;
        qv_FragColor = vec4(_fill_color.rgb, _fill_color.a * k);
        return;
    }
    if (_shape_type == 5) {
        vec4 c = texture(_paint_tex, uv);
        if (_shape_invert == 1) c.a = 1.0 - c.a;
        qv_FragColor = c;
        return;
    }
    vec2 r = _viewport_ratio.xy;
    if (dot(r, r) < 1e-10) r = _resolution.x > 0.0 ? normalize(_resolution.xy) : vec2(0.872, 0.49);
    float unit = min(r.x, r.y);
    vec2 p = qvRotate((uv - 0.5 - _shape_center.xy) * r, -_shape_rotation);
    if (_s_enable_distortion == 1)
        p += _s_noise_strength * 0.2 * unit * qvDistortion(p / unit * _s_noise_scale.xy);

    float d = FAR;
    if (_shape_type == 0) d = qvEllipseShape(p, unit);
    else if (_shape_type == 1) d = qvRectangle(p, unit);
    else if (_shape_type == 2) d = qvPolygon(p / max(_shape_scale, 1e-4) + 0.5 * r) * max(_shape_scale, 1e-4);
    else if (_shape_type == 3) d = p.y;
    else if (_shape_type == 6) d = qvStar(p, unit);
    else if (_shape_type == 7) d = qvHeart(p, unit);

    float px = length(r) / max(length(_resolution.xy), 1.0);
    float soft = max(max(fwidth(d), px), _shape_blur * unit);
    float cover = clamp(0.5 - d / soft, 0.0, 1.0);
    float band = _shape_inner_size > 0.0 ? clamp(0.5 + (d + _shape_inner_size * unit) / soft, 0.0, 1.0) : 0.0;
    if (_shape_invert == 1) {
        cover = 1.0 - cover;
        band = 0.0;
    }
    vec4 color = mix(_fill_color, _shape_inner_color, band);
    qv_FragColor = vec4(color.rgb, color.a * cover);
}
