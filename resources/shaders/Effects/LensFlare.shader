// The lens-flare batch: each element's sprite from the atlas "_MainTex", coloured by the element
// and the flare's tint (vertex colour, alpha the strength), added onto the flare target.
#pass 0
#state blend One One
#state ztest Always
#state zwrite off
#state cull off
#vertex
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = qv_UV;
    v_color = qv_Color;
    gl_Position = qv_MatrixVP * qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
}
#fragment
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _MainTex;
void main() {
    vec4 s = texture(_MainTex, v_uv);
    qv_FragColor = vec4(s.rgb * s.a * v_color.rgb * max(v_color.a, 0.0), 0.0);
}
