// One fracture shard: the layer's picture ("_model_tex") at the shard's place in it, shaded by a
// matcap, an environment cube or a panorama along the reflected view ray, faded by "_opacity".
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
uniform sampler2D _mat_cap;
uniform sampler2D _panoramic_texture;
uniform samplerCube _cube;
uniform float _opacity;
uniform int _material;
uniform float _reflection;
uniform float _diffusion;
uniform int _reflection_mode;
uniform mat4 _WorldToObject;
void main() {
    vec4 base = texture(_model_tex, v_uv);
    if (base.a < 0.004) discard;
    vec3 n = normalize((_WorldToObject * vec4(normalize(v_normal), 0.0)).xyz);
    vec3 light;
    if (_material == 0) {
        light = texture(_mat_cap, n.xy * 0.5 + 0.5).rgb * max(_reflection, 0.0);
    } else if (_material == 1) {
        light = texture(_cube, reflect(v_view, n)).rgb * max(_reflection, 0.0);
    } else {
        vec3 r = reflect(v_view, n);
        // Pictures and video frames alike are stored top row first: the zenith is v = 0.
        vec2 pano = vec2(atan(r.x, r.z) / 6.2831853 + 0.5, acos(clamp(r.y, -1.0, 1.0)) / 3.1415927);
        light = texture(_panoramic_texture, pano).rgb * max(_reflection, 0.0);
    }
    vec3 rgb = _reflection_mode == 1 ? base.rgb + light * _diffusion : base.rgb * mix(vec3(1.0), light, _diffusion);
    qv_FragColor = vec4(rgb, base.a * _opacity);
}
