// A device mock-up's matcap-lit part: "_Color" times "_MainTex" (when "_has_main_tex" is 1),
// shaded by the matcap "_MatCap" along the normal turned by "_light_direction" (turns about x, y,
// z) and weighed by "_reflection".
#state ztest LEqual
#state zwrite on
#state cull off
#pass 0
#vertex
out vec2 v_uv;
out vec3 v_normal;
void main() {
    v_uv = qv_UV;
    v_normal = normalize(mat3(qv_MatrixV) * normalize(mat3(qv_ObjectToWorld) * qv_Normal));
    gl_Position = qv_MatrixVP * qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
}
#fragment
in vec2 v_uv;
in vec3 v_normal;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform int _has_main_tex;
uniform sampler2D _MatCap;
uniform vec4 _light_direction;
uniform float _reflection;
mat3 Turn(vec3 turns) {
    vec3 a = turns * 6.2831853;
    mat3 x = mat3(1.0, 0.0, 0.0, 0.0, cos(a.x), sin(a.x), 0.0, -sin(a.x), cos(a.x));
    mat3 y = mat3(cos(a.y), 0.0, -sin(a.y), 0.0, 1.0, 0.0, sin(a.y), 0.0, cos(a.y));
    mat3 z = mat3(cos(a.z), sin(a.z), 0.0, -sin(a.z), cos(a.z), 0.0, 0.0, 0.0, 1.0);
    return y * x * z;
}
void main() {
    vec4 base = _Color * (_has_main_tex == 1 ? texture(_MainTex, v_uv) : vec4(1.0));
    vec3 n = normalize(Turn(_light_direction.xyz) * normalize(v_normal));
    vec3 cap = texture(_MatCap, vec2(n.x, -n.y) * 0.5 + 0.5).rgb;
    float k = clamp(_reflection, 0.0, 1.0);
    qv_FragColor = vec4(base.rgb * mix(vec3(1.0), cap * 1.6, 0.2 + 0.6 * k), 1.0);
}
