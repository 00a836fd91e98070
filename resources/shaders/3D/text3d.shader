// 3D text glyphs: vertex colour times "_Color", lit by the scene light, then shaded by the chosen
// material look ("_material": 0 the matcap "_mat_cap", 1 the environment cube map "_cube", 2 the
// panorama "_panoramic_texture"; the light turned by "_WorldToObject", weighed by "_reflection"
// and "_diffusion").
#state ztest LEqual
#state zwrite on
#state cull off
#pass 0
#vertex
out vec4 v_color;
out vec3 v_normal;
out vec3 v_view;
void main() {
    vec4 world = qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
    v_color = qv_Color;
    v_normal = normalize(mat3(qv_ObjectToWorld) * qv_Normal);
    vec4 eye = qv_MatrixV * world;
    v_view = normalize((inverse(qv_MatrixV) * vec4(eye.xyz, 0.0)).xyz);
    gl_Position = qv_MatrixP * eye;
}
#fragment
#include "Include/GeneratorLook.glsl"
in vec4 v_color;
in vec3 v_normal;
in vec3 v_view;
uniform vec4 _Color;
uniform vec4 _scene_light_direction;
uniform vec4 _light_color;
uniform vec4 _ambient_color;
uniform int _material;
void main() {
    vec3 l = length(_scene_light_direction.xyz) > 0.0 ? normalize(-_scene_light_direction.xyz) : vec3(0.0, 0.0, -1.0);
    float d = abs(dot(normalize(v_normal), l));
    vec3 lit = _ambient_color.rgb + _light_color.rgb * d;
    vec4 c = v_color * _Color;
    qv_FragColor = vec4(GeneratorLookOf(_material + 1, c.rgb * lit, v_normal, v_view), c.a);
}
