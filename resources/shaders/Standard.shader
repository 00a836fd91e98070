// The default material of extruded-text glyph objects: "_Color" lit from the front, both sides.
#state ztest LEqual
#state zwrite on
#state cull off
#pass 0
#vertex
out vec3 v_normal;
void main() {
    v_normal = normalize(mat3(qv_ObjectToWorld) * qv_Normal);
    gl_Position = qv_MatrixVP * qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
}
#fragment
in vec3 v_normal;
uniform vec4 _Color;
void main() {
    vec3 l = normalize(vec3(0.4, 0.6, -1.0));
    float d = abs(dot(normalize(v_normal), l));
    vec4 c = _Color.a > 0.0 ? _Color : vec4(1.0);
    qv_FragColor = vec4(c.rgb * (0.25 + 0.75 * d), c.a);
}
