// The move handle of the 3D transform tool: unlit arrows in their vertex colours, over the scene.
#state ztest Always
#state zwrite off
#state cull off
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#pass 0
#vertex
out vec4 v_color;
void main() {
    v_color = qv_Color;
    gl_Position = qv_MatrixVP * qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
}
#fragment
in vec4 v_color;
void main() { qv_FragColor = v_color; }
