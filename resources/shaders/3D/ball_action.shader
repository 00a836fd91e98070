// The ball field. Ball number "_obj_offset" x "_obj_count" + copy (the copy is the vertex colour
// r x "_obj_count") sits on its grid cell of "_grid_unit" pixels over the "_rt_width" x
// "_rt_height" image, in the layer plane (x -0.5..0.5), and shows the image's colour there
// ("_MainTex"). Its size varies by "_size_randomness"; it turns by "_rotation" about the axes of
// "_rotation_axis", each ball by its own share of "_spin"; the twist turns the field about its
// vertical centre line by "_twist_angle" times the "_twist_property" of the ball; the scatter
// pushes it along "_direction" (randomised by "_direction_randomness"), the displacement toward
// the viewer by a colour property, the turbulence through a smooth noise field; the dissolve
// sweeps the balls away in "_direction1", shrinking or fading them over "_feather", with a glow
// band at the edge. "_seed" changes every random choice.
#state ztest [_ZTest]
#state zwrite on
#state cull off
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#pass 0
#vertex
uniform sampler2D _MainTex;
uniform int _obj_count;
uniform int _obj_offset;
uniform float _grid_unit;
uniform int _rt_width;
uniform int _rt_height;
uniform float _ball_size;
uniform float _size_randomness;
uniform int _rotation_axis;
uniform float _rotation;
uniform float _spin;
uniform int _twist_property;
uniform float _twist_angle;
uniform float _scatter;
uniform vec4 _direction;
uniform float _direction_randomness;
uniform int _enable_displace;
uniform int _displace_property;
uniform float _displace_height;
uniform float _displace_alpha;
uniform float _turbulent_strength;
uniform float _turbulent_evolution;
uniform int _enable_dissolve;
uniform int _direction1;
uniform float _evolution;
uniform float _feather;
uniform float _fade;
uniform float _uv_range;
uniform float _seed;
out vec4 v_color;
out vec3 v_normal;
out vec3 v_view;
out float v_keep;

float Hash(float n) { return fract(sin(n * 12.9898 + _seed * 78.233) * 43758.5453); }
float Hash3(vec3 p) { return fract(sin(dot(p, vec3(127.1, 311.7, 74.7)) + _seed * 19.19) * 43758.5453); }
float Noise(vec3 p) {
    vec3 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = mix(mix(Hash3(i), Hash3(i + vec3(1, 0, 0)), f.x), mix(Hash3(i + vec3(0, 1, 0)), Hash3(i + vec3(1, 1, 0)), f.x), f.y);
    float b = mix(mix(Hash3(i + vec3(0, 0, 1)), Hash3(i + vec3(1, 0, 1)), f.x), mix(Hash3(i + vec3(0, 1, 1)), Hash3(i + vec3(1, 1, 1)), f.x), f.y);
    return mix(a, b, f.z);
}
mat3 RotX(float a) { return mat3(1.0, 0.0, 0.0, 0.0, cos(a), sin(a), 0.0, -sin(a), cos(a)); }
mat3 RotY(float a) { return mat3(cos(a), 0.0, -sin(a), 0.0, 1.0, 0.0, sin(a), 0.0, cos(a)); }
mat3 RotZ(float a) { return mat3(cos(a), sin(a), 0.0, -sin(a), cos(a), 0.0, 0.0, 0.0, 1.0); }
mat3 Turn(int axis, float a) {
    if (axis == 0) return RotX(a);
    if (axis == 1) return RotY(a);
    if (axis == 2) return RotZ(a);
    if (axis == 3) return RotY(a) * RotX(a);
    if (axis == 4) return RotZ(a) * RotX(a);
    if (axis == 5) return RotZ(a) * RotY(a);
    if (axis == 6) return RotZ(a) * RotY(a) * RotX(a);
    if (axis == 7) return RotZ(0.2617994) * RotX(a);
    return RotZ(0.2617994) * RotY(a) * RotX(a);
}
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
float Saturation(vec3 c) {
    float hi = max(c.r, max(c.g, c.b)), lo = min(c.r, min(c.g, c.b));
    return hi > 0.0 ? (hi - lo) / hi : 0.0;
}
float TwistShare(vec2 uv, vec4 c, float id) {
    vec2 d = abs(uv - 0.5) * 2.0;
    if (_twist_property == 0) return uv.x;
    if (_twist_property == 1) return uv.y;
    if (_twist_property == 2) return 1.0 - d.x;
    if (_twist_property == 3) return 1.0 - d.y;
    if (_twist_property == 4) return clamp(length(uv - 0.5) * 1.4142136, 0.0, 1.0);
    if (_twist_property == 5) return Hash(id + 17.0);
    if (_twist_property == 6) return c.r;
    if (_twist_property == 7) return c.g;
    if (_twist_property == 8) return c.b;
    if (_twist_property == 9) return Luma(c.rgb);
    if (_twist_property == 10) return clamp(1.0 - 0.5 * (d.x + d.y), 0.0, 1.0);
    if (_twist_property == 11) return 1.0 - max(d.x, d.y);
    return uv.y * uv.y;
}
float DisplaceShare(vec4 c) {
    if (_displace_property == 0) return c.r;
    if (_displace_property == 1) return c.g;
    if (_displace_property == 2) return c.b;
    if (_displace_property == 3) return Luma(c.rgb);
    return Saturation(c.rgb);
}
float DissolveCoordinate(vec2 uv) {
    if (_direction1 == 1) return 1.0 - uv.x;
    if (_direction1 == 2) return uv.y;
    if (_direction1 == 3) return 1.0 - uv.y;
    if (_direction1 == 4) return clamp(length(uv - 0.5) * 1.4142136, 0.0, 1.0);
    return uv.x;
}

void main() {
    int id = int(floor(qv_Color.r * float(_obj_count) + 0.5)) + _obj_offset * _obj_count;
    float w = float(max(_rt_width, 1)), h = float(max(_rt_height, 1));
    float unit = max(_grid_unit, 1.0);
    int cols = int(ceil(w / unit));
    int rows = int(ceil(h / unit));
    float fid = float(id);
    vec2 cell = vec2(float(id % max(cols, 1)), float(id / max(cols, 1)));
    vec2 uv = (cell + 0.5) * unit / vec2(w, h);
    vec4 colour = textureLod(_MainTex, 0.5 + (uv - 0.5) * _uv_range, 0.0);
    float aspect = h / w;
    float r = 0.5 * _ball_size * unit / w * (1.0 - _size_randomness * Hash(fid + 11.0));

    // Dissolve: keep 1 intact, 0 gone; the edge moves across with the evolution.
    float keep = 1.0;
    if (_enable_dissolve == 1) {
        float feather = max(_feather, 1e-4);
        keep = clamp((DissolveCoordinate(uv) - _evolution * (1.0 + feather) + feather) / feather, 0.0, 1.0);
        if (_fade < 0.5) r *= keep;
    }
    v_keep = keep;

    float spin = 1.0 + _spin * (Hash(fid + 5.0) * 2.0 - 1.0);
    mat3 turn = Turn(_rotation_axis, radians(_rotation) * spin);
    vec3 centre = vec3(uv.x - 0.5, (uv.y - 0.5) * aspect, 0.0);
    float twist = radians(_twist_angle) * TwistShare(uv, colour, fid);
    mat3 twistTurn = RotY(twist);
    centre = twistTurn * centre;
    turn = twistTurn * turn;

    vec3 rnd = vec3(Hash(fid) - 0.5, Hash(fid + 7.0) - 0.5, Hash(fid + 9.0) - 0.5) * 2.0;
    vec3 dir = length(_direction.xyz) > 1e-5 ? normalize(_direction.xyz) : vec3(0.0, 1.0, 0.0);
    vec3 away = normalize(mix(dir, rnd, _direction_randomness) + 1e-5);
    centre += away * _scatter * Hash(fid + 3.0);
    if (_enable_displace == 1) {
        float s = DisplaceShare(colour);
        centre.z -= s * _displace_height * 0.5;
        colour.a *= mix(1.0, s, _displace_alpha);
    }
    if (_turbulent_strength > 0.0) {
        vec3 q = centre * 6.0 + vec3(_turbulent_evolution * 4.0);
        centre += (vec3(Noise(q), Noise(q + 31.7), Noise(q + 63.1)) - 0.5) * _turbulent_strength * 0.25;
    }

    vec3 p = centre + turn * qv_Vertex * r;
    if (id >= cols * rows || keep <= 0.0) p = vec3(1e6);
    v_color = colour;
    v_normal = normalize(mat3(qv_ObjectToWorld) * (turn * qv_Normal));
    vec4 eye = qv_MatrixV * qv_ObjectToWorld * vec4(p, 1.0);
    v_view = normalize((inverse(qv_MatrixV) * vec4(eye.xyz, 0.0)).xyz);
    gl_Position = qv_MatrixP * eye;
}
#fragment
#include "Include/GeneratorLook.glsl"
in vec4 v_color;
in vec3 v_normal;
in vec3 v_view;
in float v_keep;
uniform float _opacity;
uniform int _enable_dissolve;
uniform float _fade;
uniform int _edge_glow;
uniform float _glow_width;
uniform float _glow_offset;
uniform vec4 _glow_color;
void main() {
    vec4 c = v_color;
    if (c.a <= 0.001) discard;
    vec3 base = c.rgb;
    if (_material_type == 0) base *= 0.35 + 0.65 * abs(dot(normalize(v_normal), normalize(vec3(-0.4, 0.6, -0.7))));
    vec3 rgb = GeneratorLook(base, v_normal, v_view);
    float a = c.a * _opacity;
    if (_enable_dissolve == 1) {
        if (_fade > 0.5) a *= v_keep;
        // The glow band: the balls within the glow width of the edge, moved in by the offset.
        float band = max(_glow_width, 1e-4);
        float edge = 1.0 - clamp((v_keep - _glow_offset) / band, 0.0, 1.0);
        if (_edge_glow == 1 && v_keep < 1.0) rgb = mix(rgb, _glow_color.rgb, edge * _glow_color.a);
    }
    qv_FragColor = vec4(rgb, a);
}
