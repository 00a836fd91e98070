// An imported model's own material: "_Color" times "_MainTex", lit by the scene light (from the
// upper left unless turned) with a gloss highlight of strength "_GlossMapScale".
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
uniform vec4 _scene_light_direction;
uniform sampler2D _MainTex;
uniform int _has_main_tex;
uniform float _GlossMapScale;
void main() {
    vec3 n = normalize(v_normal);
    // The scene light (outside a 3D pass, where none is set, the same key light unturned).
    vec3 l = length(_scene_light_direction.xyz) > 0.0 ? normalize(-_scene_light_direction.xyz)
                                                      : normalize(vec3(-0.4, 0.6, -0.7));
    float d = abs(dot(n, l));
    vec3 h = normalize(l - v_view);
    float s = pow(abs(dot(n, h)), 40.0) * _GlossMapScale;
    vec4 base = _Color * (_has_main_tex == 1 ? texture(_MainTex, v_uv) : vec4(1.0));
    qv_FragColor = vec4(base.rgb * (0.25 + 0.75 * d) + vec3(s), base.a);
}
