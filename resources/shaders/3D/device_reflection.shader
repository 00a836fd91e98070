// A device mock-up's reflecting part: "_MainTex" shaded by the look of "_material" (1 the matcap
// "_mat_cap", 2 the environment cube map "_Cube", 3 the panorama "_panoramic_texture") along the
// normal turned by "_light_direction" (turns about x, y, z), weighed by "_reflection" and tinted
// by "_Color" unless that is black ("_reflection_mode" 1 adds the look instead of multiplying it
// in).
#state ztest LEqual
#state zwrite on
#state cull off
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
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _mat_cap;
uniform samplerCube _Cube;
uniform sampler2D _panoramic_texture;
uniform vec4 _light_direction;
uniform int _material;
uniform int _reflection_mode;
uniform float _reflection;
mat3 Turn(vec3 turns) {
    vec3 a = turns * 6.2831853;
    mat3 x = mat3(1.0, 0.0, 0.0, 0.0, cos(a.x), sin(a.x), 0.0, -sin(a.x), cos(a.x));
    mat3 y = mat3(cos(a.y), 0.0, -sin(a.y), 0.0, 1.0, 0.0, sin(a.y), 0.0, cos(a.y));
    mat3 z = mat3(cos(a.z), sin(a.z), 0.0, -sin(a.z), cos(a.z), 0.0, 0.0, 0.0, 1.0);
    return y * x * z;
}
void main() {
    vec4 base = texture(_MainTex, v_uv);
    vec3 n = normalize(Turn(_light_direction.xyz) * normalize(v_normal));
    vec3 r = reflect(v_view, n);
    vec3 look;
    if (_material == 1) {
        look = texture(_mat_cap, n.xy * 0.5 + 0.5).rgb;
    } else if (_material == 2) {
        look = texture(_Cube, r).rgb;
    } else {
        // Pictures and video frames alike are stored top row first: the zenith is v = 0.
        vec2 pano = vec2(atan(r.x, r.z) / 6.2831853 + 0.5, acos(clamp(r.y, -1.0, 1.0)) / 3.1415927);
        look = texture(_panoramic_texture, pano).rgb;
    }
    float k = clamp(_reflection, 0.0, 2.0);
    vec3 tinted = base.rgb * (dot(_Color.rgb, vec3(1.0)) > 0.0 ? _Color.rgb : vec3(1.0));
    vec3 rgb = _reflection_mode == 1 ? tinted + look * k * 0.5 : tinted * mix(vec3(1.0), look * 1.5, 0.5 * k);
    qv_FragColor = vec4(rgb, 1.0);
}
