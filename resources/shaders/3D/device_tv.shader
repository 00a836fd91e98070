// The old television: its cabinet texture "_BodyTex" with the screen picture "_MainTex" over it
// where the picture is opaque (the screen region of its map), shaded by the matcap "_MatCap"
// weighed by "_reflection", the glass a little more.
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
uniform sampler2D _MainTex;
uniform sampler2D _BodyTex;
uniform sampler2D _MatCap;
uniform float _reflection;
void main() {
    vec4 pic = texture(_MainTex, v_uv);
    vec3 body = texture(_BodyTex, v_uv).rgb;
    vec3 cap = texture(_MatCap, vec2(v_normal.x, -v_normal.y) * 0.5 + 0.5).rgb;
    float k = clamp(_reflection, 0.0, 2.0) * (pic.a > 0.5 ? 0.6 : 0.3);
    vec3 rgb = mix(body, pic.rgb, pic.a) * mix(vec3(1.0), cap * 1.5, k);
    qv_FragColor = vec4(rgb, 1.0);
}
