// A poly-trace cell: the layer copy "_MainTex" at the vertex's texture coordinate (one colour per
// cell when all its vertices share it), opaque.
#pass 0
#state ztest Always
#state zwrite off
#state cull off
#vertex
out vec2 v_uv;
void main() {
    v_uv = qv_UV;
    gl_Position = qv_MatrixVP * qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
}
#fragment
in vec2 v_uv;
uniform sampler2D _MainTex;
void main() {
    vec4 c = texture(_MainTex, v_uv);
    qv_FragColor = vec4(c.rgb, 1.0);
}
