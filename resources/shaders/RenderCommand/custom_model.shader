// An imported model with a lighting look: "_material" 1 a matcap ("_mat_cap"), 2 an environment
// cube map ("_cube") and 3 a panorama ("_panoramic_texture") along the reflected view ray, the
// light turned by "_WorldToObject"; mixed into "_color" by "_diffusion" (multiply or add by
// "_reflection_mode") and tinted by "_tint". "_color" is the material's colour times its picture
// ("_model_tex" when "_has_model_tex") and its vertex colours (when "_has_vertex_color").
#state ztest LEqual
#state zwrite on
#state cull off
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#pass 0
#vertex
out vec2 v_uv;
out vec3 v_normal;
out vec3 v_view;
out vec4 v_color;
void main() {
    vec4 world = qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
    v_uv = qv_UV;
    v_color = qv_Color;
    v_normal = normalize(mat3(qv_ObjectToWorld) * qv_Normal);
    vec4 eye = qv_MatrixV * world;
    v_view = normalize((inverse(qv_MatrixV) * vec4(eye.xyz, 0.0)).xyz);
    gl_Position = qv_MatrixP * eye;
}
#fragment
in vec2 v_uv;
in vec3 v_normal;
in vec3 v_view;
in vec4 v_color;
uniform sampler2D _model_tex;
uniform int _has_model_tex;
uniform int _has_vertex_color;
uniform sampler2D _mat_cap;
uniform samplerCube _cube;
uniform sampler2D _panoramic_texture;
uniform int _material;
uniform float _reflection;
uniform float _diffusion;
uniform int _reflection_mode;
uniform mat4 _WorldToObject;
uniform vec4 _color;
uniform vec4 _tint;
void main() {
    vec3 n = normalize((_WorldToObject * vec4(normalize(v_normal), 0.0)).xyz);
    vec3 r = reflect(v_view, n);
    vec3 light;
    if (_material == 1) {
        light = texture(_mat_cap, n.xy * 0.5 + 0.5).rgb;
    } else if (_material == 2) {
        light = texture(_cube, r).rgb;
    } else {
        // Pictures and video frames alike are stored top row first: the zenith is v = 0.
        vec2 pano = vec2(atan(r.x, r.z) / 6.2831853 + 0.5, acos(clamp(r.y, -1.0, 1.0)) / 3.1415927);
        light = texture(_panoramic_texture, pano).rgb;
    }
    light *= max(_reflection, 0.0);
    vec4 colour = _color * (_has_model_tex == 1 ? texture(_model_tex, v_uv) : vec4(1.0)) *
                  (_has_vertex_color == 1 ? v_color : vec4(1.0));
    vec3 base = colour.rgb;
    vec3 rgb = _reflection_mode == 1 ? base + light * _diffusion : base * mix(vec3(1.0), light, _diffusion);
    vec4 tint = _tint == vec4(0.0) ? vec4(1.0) : _tint;
    qv_FragColor = vec4(rgb, colour.a) * tint;
}
