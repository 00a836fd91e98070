// The lighting model: the picked picture "_model_tex" tiled by the globals "_tex_scale" and
// "_tex_offset", masked by "_mask_tex", lit by a matcap ("_material" 0), an environment cube map
// (1) or a panorama (2) with the light turned by "_WorldToObject", mixed by "_diffusion"
// (multiply or add by "_reflection_mode"), tinted by "_tint" and faded by "_opacity".
#state ztest LEqual
#state zwrite on
#state cull off
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#pass 0
#vertex
out vec2 v_uv;
out vec3 v_normal;
out vec3 v_view;
void main() {
    vec4 world = qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
    v_uv = qv_UV;
    v_normal = normalize(mat3(qv_ObjectToWorld) * qv_Normal);
    vec4 eye = qv_MatrixV * world;
    v_view = normalize((inverse(qv_MatrixV) * vec4(eye.xyz, 0.0)).xyz);
    gl_Position = qv_MatrixP * eye;
}
#fragment
in vec2 v_uv;
in vec3 v_normal;
in vec3 v_view;
uniform sampler2D _model_tex;
uniform sampler2D _mask_tex;
uniform sampler2D _mat_cap;
uniform samplerCube _cube;
uniform sampler2D _panoramic_texture;
uniform int _material;
uniform float _reflection;
uniform float _diffusion;
uniform int _reflection_mode;
uniform float _opacity;
uniform vec4 _tint;
uniform vec4 _tex_scale;
uniform vec4 _tex_offset;
uniform mat4 _WorldToObject;
void main() {
    vec2 scale = _tex_scale.xy == vec2(0.0) ? vec2(1.0) : _tex_scale.xy;
    vec4 pic = texture(_model_tex, fract(v_uv * scale + _tex_offset.xy));
    float mask = texture(_mask_tex, v_uv).r;
    vec3 n = normalize((_WorldToObject * vec4(normalize(v_normal), 0.0)).xyz);
    vec3 r = reflect(v_view, n);
    vec3 light;
    if (_material == 0) {
        light = texture(_mat_cap, n.xy * 0.5 + 0.5).rgb;
    } else if (_material == 1) {
        light = texture(_cube, r).rgb;
    } else {
        // Pictures and video frames alike are stored top row first: the zenith is v = 0.
        vec2 pano = vec2(atan(r.x, r.z) / 6.2831853 + 0.5, acos(clamp(r.y, -1.0, 1.0)) / 3.1415927);
        light = texture(_panoramic_texture, pano).rgb;
    }
    light *= max(_reflection, 0.0);
    vec3 rgb = _reflection_mode == 1 ? pic.rgb + light * _diffusion : pic.rgb * mix(vec3(1.0), light, _diffusion);
    rgb = mix(rgb, _tint.rgb, _tint.a);
    qv_FragColor = vec4(rgb, pic.a * mask * _opacity);
}
