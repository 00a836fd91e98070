// The extruded slab: caps (vertex colour 0) show the layer's picture, side walls (colour 1) the
// picture's edge colour or "_edge_color"; both shaded by a matcap, or by an environment cube
// map or panorama along the reflected view ray, with the light turned by "_WorldToObject".
#state ztest LEqual
#state zwrite on
#state cull off
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#pass 0
#vertex
out vec2 v_uv;
out float v_wall;
out vec3 v_normal;
out vec3 v_view;
void main() {
    vec4 world = qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
    v_uv = qv_UV;
    v_wall = qv_Color.r;
    v_normal = normalize(mat3(qv_ObjectToWorld) * qv_Normal);
    vec4 eye = qv_MatrixV * world;
    v_view = normalize((inverse(qv_MatrixV) * vec4(eye.xyz, 0.0)).xyz);
    gl_Position = qv_MatrixP * eye;
}
#fragment
in vec2 v_uv;
in float v_wall;
in vec3 v_normal;
in vec3 v_view;
uniform sampler2D _source_tex;
uniform sampler2D _mat_cap;
uniform sampler2D _panoramic_texture;
uniform samplerCube _cube;
uniform int _tex_rotation;
uniform int _material;
uniform float _reflection;
uniform float _diffusion;
uniform int _reflection_mode;
uniform mat4 _WorldToObject;
uniform int _is_text;
uniform vec4 _text_color;
uniform vec4 _tint;
uniform int _edge;
uniform vec4 _edge_color;

vec2 Rotated(vec2 uv) {
    if (_tex_rotation == 90) return vec2(1.0 - uv.y, uv.x);
    if (_tex_rotation == 180) return vec2(1.0 - uv.x, 1.0 - uv.y);
    if (_tex_rotation == 270) return vec2(uv.y, 1.0 - uv.x);
    return uv;
}

void main() {
    vec2 uv = Rotated(v_uv);
#ifdef QV_SOURCE_TOP_FIRST
    uv.y = 1.0 - uv.y; // a media picture is stored top row first
#endif
    vec4 pic = texture(_source_tex, uv);
    vec4 base;
    if (v_wall > 0.5) {
        base = _edge == 1 ? _edge_color : (_is_text == 1 ? _text_color : vec4(pic.rgb, 1.0));
    } else {
        if (pic.a < 0.004) discard;
        base = pic;
    }
    vec3 n = normalize((_WorldToObject * vec4(normalize(v_normal), 0.0)).xyz);
    vec3 light;
    if (_material == 0) {
        light = texture(_mat_cap, n.xy * 0.5 + 0.5).rgb * max(_reflection, 0.0) * 0.5;
    } else if (_material == 1) {
        light = texture(_cube, reflect(v_view, n)).rgb * max(_reflection, 0.0) * 0.5;
    } else {
        vec3 r = reflect(v_view, n);
        // Pictures and video frames alike are stored top row first: the zenith is v = 0.
        vec2 pano = vec2(atan(r.x, r.z) / 6.2831853 + 0.5, acos(clamp(r.y, -1.0, 1.0)) / 3.1415927);
        light = texture(_panoramic_texture, pano).rgb * max(_reflection, 0.0) * 0.5;
    }
    vec3 rgb = _reflection_mode == 1 ? base.rgb + light * _diffusion : base.rgb * mix(vec3(1.0), light, _diffusion);
    qv_FragColor = vec4(rgb, base.a) * _tint;
}
