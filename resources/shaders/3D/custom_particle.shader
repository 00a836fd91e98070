// The custom particle material: vertex colour times "_Color", lit by the scene light.
#state ztest LEqual
#state zwrite on
#state cull off
#pass 0
#vertex
out vec4 v_color;
out vec3 v_normal;
void main() {
    v_color = qv_Color;
    v_normal = normalize(mat3(qv_ObjectToWorld) * qv_Normal);
    gl_Position = qv_MatrixVP * qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
}
#fragment
in vec4 v_color;
in vec3 v_normal;
uniform vec4 _Color;
uniform vec4 _scene_light_direction;
uniform vec4 _light_color;
uniform vec4 _ambient_color;
void main() {
    vec3 l = length(_scene_light_direction.xyz) > 0.0 ? normalize(-_scene_light_direction.xyz) : vec3(0.0, 0.0, -1.0);
    float d = abs(dot(normalize(v_normal), l));
    vec3 lit = _ambient_color.rgb + _light_color.rgb * d;
    vec4 c = v_color * _Color;
    qv_FragColor = vec4(c.rgb * lit, c.a);
}
