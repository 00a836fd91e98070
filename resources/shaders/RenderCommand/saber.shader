// The saber stroke over the layer's picture ("_MainTex"): a glow along the Bezier path of
// "_path_p0s"/"_path_p1s" (placed by "_shape_center", "_shape_rotation", "_shape_scale"; points
// one unit across the picture's width, y up) between "_start_offset" and "_end_offset" of its length,
// its width running from "_start_size" to "_end_size". The core is a tight bright line; the two
// distortion layers are wider glows whose sample point is pushed by a noise field of their kind
// ("_Cloud", "_Liquid", "_Fire", "_Voronoi", "_Vine", "_Line"), drifting with the wind and
// "_evolution" over "_cur_time". "_color" and "_intensity" tint everything, "_flash" flickers it,
// "_hue1"/"_hue2" turn the layers' hue.
#pass 0
#fragment
#include "Include/PathSegments.glsl"
uniform sampler2D _MainTex;
uniform vec4 _color;
uniform float _intensity;
uniform int _flash;
uniform float _start_offset;
uniform float _end_offset;
uniform float _start_size;
uniform float _end_size;
uniform float _evolution;
uniform float _wind_dir;
uniform float _wind_speed;
uniform int _enable_core;
uniform float _core_size;
uniform float _core_spread;
uniform int _enable_distortion1;
uniform int _distortion_type1;
uniform float _distortion1;
uniform float _size1;
uniform float _spread1;
uniform float _noise_speed1;
uniform float _noise_scale1;
uniform float _noise_aspect1;
uniform int _noise_complexity1;
uniform float _hue1;
uniform int _enable_distortion2;
uniform int _distortion_type2;
uniform float _distortion2;
uniform float _size2;
uniform float _spread2;
uniform float _noise_speed2;
uniform float _noise_scale2;
uniform float _noise_aspect2;
uniform int _noise_complexity2;
uniform float _hue2;
uniform float _cur_time;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), f.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), f.x), f.y);
}
float Fbm(vec2 p, int octaves) {
    float sum = 0.0, amp = 0.5;
    for (int k = 0; k < 5; ++k) {
        if (k >= octaves) break;
        sum += amp * Noise(p);
        p = p * 2.03 + vec2(17.1, 9.7);
        amp *= 0.5;
    }
    return sum;
}
float Cells(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    float best = 1.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            vec2 o = vec2(float(x), float(y));
            vec2 c = o + vec2(Hash(i + o), Hash(i + o + 5.3));
            best = min(best, length(f - c));
        }
    return best;
}
// A push of the sample point, about -0.5..0.5 in each axis, by the noise kind.
vec2 Push(int kind, vec2 p, int octaves, float t) {
    if (kind == 1) {
        vec2 q = vec2(Fbm(p + t, octaves), Fbm(p + vec2(5.2, 1.3) - t, octaves));
        return vec2(Fbm(p + 4.0 * q, octaves), Fbm(p + 4.0 * q + vec2(8.3, 2.8), octaves)) - 0.5;
    }
    if (kind == 2) return vec2(Fbm(p + vec2(0.0, -t * 2.0), octaves) - 0.5, (Fbm(p * 1.7 + vec2(3.1, -t * 3.0), octaves) - 0.5) * 1.5);
    if (kind == 3) return vec2(Cells(p + t), Cells(p + vec2(7.7, 3.3) - t)) - 0.5;
    if (kind == 4) return vec2(abs(Fbm(p + t, octaves) - 0.5), abs(Fbm(p + vec2(2.7, 6.1) + t, octaves) - 0.5)) * 2.0 - 0.5;
    if (kind == 5) return vec2(0.0, Fbm(vec2(p.x + t, 0.5), octaves) - 0.5);
    return vec2(Fbm(p + t, octaves), Fbm(p + vec2(3.7, 8.1) + t, octaves)) - 0.5;
}

// Distance (path units) from p to the drawn part of the path, and the fraction there in .y.
vec2 PathDistance(vec2 p) {
    vec2 nearest, tangent;
    int crossings;
    return PathNearest(p, _start_offset, _end_offset, 10, nearest, tangent, crossings);
}
vec3 Hue(vec3 c, float turns) {
    float a = turns * 6.2831853;
    const vec3 k = vec3(0.57735);
    return c * cos(a) + cross(k, c) * sin(a) + k * dot(k, c) * (1.0 - cos(a));
}
float Glow(float d, float width, float spread) {
    return exp(-pow(d / max(width, 1e-4), 1.0 / max(spread, 0.05)));
}

void main() {
    vec4 base = texture(_MainTex, v_uv);
    vec2 q = PathFromUV(v_uv);
    float wr = radians(_wind_dir);
    vec2 wind = vec2(cos(wr), sin(wr)) * _wind_speed * _cur_time;
    float evo = radians(_evolution);

    vec3 light = vec3(0.0);
    if (_enable_core == 1) {
        vec2 d = PathDistance(q);
        float size = mix(_start_size, _end_size, d.y);
        light += vec3(1.0) * Glow(d.x, 0.06 * _core_size * size, _core_spread) * step(d.x, 1e8);
    }
    for (int layer = 0; layer < 2; ++layer) {
        bool on = layer == 0 ? _enable_distortion1 == 1 : _enable_distortion2 == 1;
        if (!on) continue;
        int kind = layer == 0 ? _distortion_type1 : _distortion_type2;
        float amount = layer == 0 ? _distortion1 : _distortion2;
        float width = layer == 0 ? _size1 : _size2;
        float spread = layer == 0 ? _spread1 : _spread2;
        float speed = layer == 0 ? _noise_speed1 : _noise_speed2;
        float scale = layer == 0 ? _noise_scale1 : _noise_scale2;
        float aspect = layer == 0 ? _noise_aspect1 : _noise_aspect2;
        int octaves = layer == 0 ? _noise_complexity1 : _noise_complexity2;
        float hue = layer == 0 ? _hue1 : _hue2;
        vec2 np = (q + wind) * scale * vec2(1.0, max(aspect, 0.01));
        vec2 pushed = q + Push(kind, np, max(octaves, 1), _cur_time * speed * 0.5 + evo) * amount * 0.2;
        vec2 d = PathDistance(pushed);
        float size = mix(_start_size, _end_size, d.y);
        float g = Glow(d.x, 0.1 * width * size, spread) * step(d.x, 1e8);
        light += Hue(_color.rgb, hue) * g;
    }
    float flicker = 1.0;
    if (_flash == 1) flicker = 0.55 + 0.45 * Noise(vec2(_cur_time * 14.0, 0.5));
    light *= _intensity * flicker;
    if (_enable_core == 1) light = mix(light, light * _color.rgb + light * 0.35, 0.5);
    float a = clamp(max(base.a, max(light.r, max(light.g, light.b))), 0.0, 1.0);
    qv_FragColor = vec4(base.rgb * base.a + light, a);
}
