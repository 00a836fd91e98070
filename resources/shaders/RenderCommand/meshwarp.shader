// The warped mesh of a layer: its picture ("_source_tex") at the mesh's texture coordinates.
#state ztest Always
#state zwrite off
#state cull off
#pass 0
#vertex
out vec2 v_uv;
void main() {
    v_uv = qv_UV;
    gl_Position = qv_MatrixP * (qv_MatrixV * (qv_ObjectToWorld * vec4(qv_Vertex, 1.0)));
}
#fragment
in vec2 v_uv;
uniform sampler2D _source_tex;
void main() { qv_FragColor = texture(_source_tex, v_uv); }
