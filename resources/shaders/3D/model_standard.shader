// A model's own material: "_Color" times "_MainTex" (and the vertex colours when
// "_has_vertex_color"), lit by the scene light (from the upper left unless turned) with a gloss
// highlight of strength "_GlossMapScale" times the smoothness: the alpha of "_MetallicGlossMap", or
// of the albedo picture when "_smoothness_from_albedo". A metallic surface ("_MetallicGlossMap" red)
// loses its diffuse light and tints its highlight with its colour.
#state ztest LEqual
#state zwrite on
#state cull off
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
uniform vec4 _Color;
uniform vec4 _scene_light_direction;
uniform sampler2D _MainTex;
uniform int _has_main_tex;
uniform sampler2D _MetallicGlossMap;
uniform int _has_metallic_gloss;
uniform int _smoothness_from_albedo;
uniform int _has_vertex_color;
uniform float _GlossMapScale;
void main() {
    vec3 n = normalize(v_normal);
    // The scene light (outside a 3D pass, where none is set, the same key light unturned).
    vec3 l = length(_scene_light_direction.xyz) > 0.0 ? normalize(-_scene_light_direction.xyz)
                                                      : normalize(vec3(-0.4, 0.6, -0.7));
    float d = abs(dot(n, l));
    vec3 h = normalize(l - v_view);
    vec4 albedo = _has_main_tex == 1 ? texture(_MainTex, v_uv) : vec4(1.0);
    vec4 mg = _has_metallic_gloss == 1 ? texture(_MetallicGlossMap, v_uv) : vec4(0.0, 0.0, 0.0, 1.0);
    float smoothness = _smoothness_from_albedo == 1 ? albedo.a : mg.a;
    float metallic = mg.r;
    vec4 base = _Color * albedo * (_has_vertex_color == 1 ? v_color : vec4(1.0));
    float s = pow(abs(dot(n, h)), 40.0) * _GlossMapScale * smoothness;
    vec3 highlight = mix(vec3(1.0), base.rgb, metallic) * s;
    qv_FragColor = vec4(base.rgb * (1.0 - 0.75 * metallic) * (0.25 + 0.75 * d) + highlight, base.a);
}
